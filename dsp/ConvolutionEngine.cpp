#include "ConvolutionEngine.h"

#include <algorithm>
#include <cstring>

ConvolutionEngine::ConvolutionEngine (const juce::AudioBuffer<float>& response, int maximumBlockSize, int headSize)
    : length (std::max (1, response.getNumSamples())), blockSize (std::max (1, maximumBlockSize))
{
    const int partition = std::max (16, juce::nextPowerOfTwo (blockSize));
    // The tail starts where its one-partition delay ends: a head no longer than a block's
    // partition covers the whole response.
    const int headLength = headSize >= partition ? std::min (length, headSize) : length;
    std::vector<float> single (1, 1.0f);
    for (int c = 0; c < 2; ++c)
    {
        const int source = std::min (c, response.getNumChannels() - 1);
        const float* samples = response.getNumSamples() > 0 && source >= 0 ? response.getReadPointer (source) : single.data();
        Channel channel;
        channel.head = std::make_unique<PartitionedConvolver> (samples, headLength, partition, false);
        if (headLength < length)
            channel.tail = std::make_unique<PartitionedConvolver> (samples + headLength, length - headLength,
                                                                   headLength, true);
        channels.push_back (std::move (channel));
    }
    tailOut.assign ((size_t) blockSize, 0.0f);
}

void ConvolutionEngine::reset() noexcept
{
    for (auto& c : channels)
    {
        c.head->reset();
        if (c.tail != nullptr)
            c.tail->reset();
    }
    sameInput = sameSinceReset;
}

void ConvolutionEngine::process (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept
{
    const int own = std::min (numChannels, (int) channels.size());
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (blockSize, numSamples - done);
        // A mono signal in both channels: the second channel takes the first one's input spectra
        // while both have had the same input for the whole window the transforms see.
        if (own > 1)
            sameInput = in[1] != out[0] && std::memcmp (in[0] + done, in[1] + done, sizeof (float) * (size_t) n) == 0
                            ? std::min (sameInput, sameSinceReset - n) + n
                            : 0;
        for (int c = 0; c < own; ++c)
        {
            auto& channel = channels[(size_t) c];
            const auto& first = channels[0];
            const auto sameFor = [this, c] (const PartitionedConvolver& p)
            { return c > 0 && sameInput >= 2 * p.getPartition(); };
            // The tail reads the input before the head may write over it (in place).
            if (channel.tail != nullptr)
                channel.tail->process (in[c] + done, tailOut.data(), n,
                                       sameFor (*channel.tail) ? first.tail.get() : nullptr);
            channel.head->process (in[c] + done, out[c] + done, n, sameFor (*channel.head) ? first.head.get() : nullptr);
            if (channel.tail != nullptr)
                juce::FloatVectorOperations::add (out[c] + done, tailOut.data(), n);
        }
        done += n;
    }
    for (int c = own; c < numChannels; ++c)
        std::copy (out[0], out[0] + numSamples, out[c]);
}
