#include "QNConvolutionLoads.h"

std::atomic<std::uint64_t> QNConvolutionLoads::posted { 0 };

QNConvolutionLoads::QNConvolutionLoads (juce::dsp::ConvolutionMessageQueue& queue)
    : probe (juce::dsp::Convolution::Latency { 0 }, queue)
{
}

void QNConvolutionLoads::noteLoad() noexcept
{
    posted.fetch_add (1, std::memory_order_release);
}

bool QNConvolutionLoads::finishPending()
{
    const auto now = posted.load (std::memory_order_acquire);
    if (now == finished)
        return false;
    finished = now;
    // JUCE's prepare() first runs every command waiting in the queue here (under
    // the lock the queue's thread holds while it runs one), then builds the
    // probe's own one-sample engine.
    probe.prepare ({ 48000.0, 16, 1 });
    return true;
}
