#pragma once

#include "PartitionedConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

/** One prepared response for two channels (a mono response serves both), the
    convolution without latency of whatever block sizes come, up to the
    prepared one.

    Without a head size the whole response is uniformly partitioned in
    partitions of the block size (rounded up to a power of two). With a head
    size H (a power of two) the first H samples are partitioned so and the
    rest, the tail, in partitions of H, delayed by one such partition: a long
    response then costs far fewer multiply-adds per block, at the price of a
    tail transform every H samples. While both channels play the same input
    the second takes the first one's input transforms.

    Threading: built off the audio thread; process() and reset() on one thread
    at a time, without allocating or locking. */
class ConvolutionEngine
{
public:
    /** response: 1 or 2 channels (at least one sample); maximumBlockSize >= 1;
        headSize: 0 or a power of two. */
    ConvolutionEngine (const juce::AudioBuffer<float>& response, int maximumBlockSize, int headSize);

    /** Clears every channel's history. */
    void reset() noexcept;

    /** numChannels (1 or 2; more repeat the first) of numSamples from in to
        out, which may be in. */
    void process (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept;

    /** Samples of the response. */
    int getResponseLength() const noexcept { return length; }

private:
    struct Channel
    {
        std::unique_ptr<PartitionedConvolver> head, tail;
    };
    std::vector<Channel> channels;
    /** The tail's output of one block (prepared size). */
    std::vector<float> tailOut;
    int length = 0, blockSize = 0;
    /** Samples for which both channels' inputs have been the same (since a reset: all of them). */
    static constexpr int sameSinceReset = 1 << 30;
    int sameInput = sameSinceReset;
};
