/*
 * Counts posted loads in one counter shared by all instances and runs an instance's queue when
 * that count has moved since its last call.
 */
#include "QNConvolutionLoads.h"

std::atomic<std::uint64_t> QNConvolutionLoads::posted { 0 };

QNConvolutionLoads::QNConvolutionLoads (ConvolutionQueue& q) : queue (q) {}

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
    queue.runPending();
    return true;
}
