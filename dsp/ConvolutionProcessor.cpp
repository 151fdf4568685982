/*
 * Runs audio through a convolution in place, in pieces no longer than the prepared block, and
 * remembers where the response's data lies so that prepare() can load it again.
 */
#include "ConvolutionProcessor.h"

#include "QNConvolutionLoads.h"

#include <algorithm>

ConvolutionProcessor::ConvolutionProcessor (ConvolutionQueue& queue) : convolution (queue) {}

void ConvolutionProcessor::load (const void* data, int size) noexcept
{
    // Only the pointer is kept, and prepare() uses it again, so the data must stay valid until
    // another load() replaces it.
    responseData = data;
    responseSize = size;
    if (data == nullptr || size <= 0)
        return;
    convolution.loadResponse (data, (size_t) size);
    QNConvolutionLoads::noteLoad();
}

void ConvolutionProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Loaded before preparing, the response is in place for the first block.
    convolution.reset();
    load (responseData, responseSize);
    convolution.prepare (spec.sampleRate, (int) spec.maximumBlockSize);
    blockSize = (int) spec.maximumBlockSize;
    played = false;
}

void ConvolutionProcessor::processChannels (int numSamples, float* const* channels, int numChannels) noexcept
{
    if (numSamples < 1)
        return;
    // Empty calls have returned by now, so the first call with samples takes the engine.
    if (! played)
    {
        convolution.takeReadyEngineAtOnce();
        played = true;
    }
    for (int done = 0; done < numSamples;)
    {
        // With a block size of 512, 1200 samples run as 512, 512 and 176.
        const int n = std::min (blockSize, numSamples - done);
        float* chunk[2] = { channels[0] + done, numChannels > 1 ? channels[1] + done : nullptr };
        convolution.process (chunk, chunk, numChannels, n);
        done += n;
    }
}


void ConvolutionProcessor::reset()
{
    convolution.reset();
}
