#pragma once

#include "FFTPlan.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** Zero-latency convolution of one or two channels with a short response (a
    few thousand frames), uniformly partitioned in blocks of `partition`
    frames (overlap-add, FFTs of twice that).

    A whole block handed over at a block boundary runs the usual way: one
    forward transform per channel, a complex multiply-add per partition, one
    inverse transform. Shorter calls keep the latency at zero with a head: the
    partitions behind the current block are summed once when the block starts,
    and the current block's own samples meet the first partition either in
    direct form (short calls) or through one transform pair (longer ones).
    Every way of cutting the input gives the same output to rounding.

    Both channels playing the same input (a mono source) share the work, the
    output bit for bit what each would give alone: through a mono response the
    second channel is the first one's copy while their inputs have been the
    same over the whole history; through a response per channel the second
    takes the first one's spectrum of each block that is the same in both.

    A Response holds a response in the form this engine uses (spectra scaled
    for the unnormalised inverse transform); it is immutable once made and may
    be shared by any number of engines. The transforms run on the process's
    shared plans (FFTPlan), made when the library loads.

    Threading: makeResponse() and prepare() allocate (preparation time, any
    thread). process() and reset() on the audio thread: no allocation, no lock. */
class CabinetPartitionedConvolver
{
public:
    static constexpr int partition = 256;
    static constexpr int fftOrder = 9;
    static constexpr int fftSize = 2 * partition;
    static constexpr int numBins = partition + 1;
    /** Bins stored per spectrum half: numBins rounded up to whole SIMD registers (the rest stays zero). */
    static constexpr int binStride = (numBins + 7) / 8 * 8;

    /** Zeroed floats whose start is aligned for SIMD loads; move-only. */
    struct AlignedFloats
    {
        void allocate (size_t count)
        {
            block.calloc (count + alignment);
            data = juce::snapPointerToAlignment (block.get(), (size_t) alignment * sizeof (float));
            size = count;
        }
        void clear() noexcept { std::fill (data, data + size, 0.0f); }
        juce::HeapBlock<float> block;
        float* data = nullptr;
        size_t size = 0;
        static constexpr size_t alignment = 16;
    };

    struct Response
    {
        int numChannels = 0;
        int numPartitions = 0;
        /** Spectra, split into real and imaginary parts: [partition][channel][re binStride, im binStride]. */
        AlignedFloats spectra;
        /** The first partition in time, per channel, for the direct-form head. */
        std::vector<float> head;

        const float* re (int p, int channel) const noexcept
        {
            return spectra.data + ((size_t) p * (size_t) numChannels + (size_t) channel) * 2 * binStride;
        }
        const float* im (int p, int channel) const noexcept { return re (p, channel) + binStride; }
    };

    /** The response's channels (one or two; a third and on are ignored) in this
        engine's form. An empty response becomes a unit impulse. */
    static Response makeResponse (const juce::AudioBuffer<float>& response);

    /** Room for responses of up to maxPartitions partitions and two channels; clears the state. */
    void prepare (int maxPartitions);
    /** Clears every sample of history. */
    void reset() noexcept;

    /** Convolves numChannels (1 or 2) channels of in with the response into out;
        in and out may be the same buffers. A mono response serves both channels.
        The response must have at most the partitions given to prepare(). */
    void process (const Response& response, int numSamples, const float* const* in, float* const* out,
                  int numChannels) noexcept;

private:
    /** Sums the partitions first..last-1 over the input history (newest block = partition 0) into acc. */
    void accumulate (const Response& response, int channel, int first, int last) noexcept;
    /** Inverse-transforms acc of channel into timeBuffer (fftSize frames). */
    void inverse (int channel) noexcept;
    /** Transforms timeBuffer into split spectrum halves re and im. */
    void forward (float* re, float* im) noexcept;
    /** Transforms the finished block of channel into the newest history slot. */
    void forwardBlock (int channel) noexcept;
    float* history (int age, int channel) noexcept;

    void fullBlock (const Response& response, const float* const* in, float* const* out, int offset, int numChannels) noexcept;
    void partialBlock (const Response& response, const float* const* in, float* const* out, int offset, int count,
                       int numChannels) noexcept;
    /** Gives the second channel its own state again (a copy of the first one's) if it shared it. */
    void separate() noexcept;

    int maxPartitions = 0;
    /** Spectra of the last maxPartitions input blocks (zero-padded), split like Response::spectra, a ring. */
    AlignedFloats historySpectra;
    int newest = 0;
    /** The current block's input so far, per channel. */
    std::vector<float> input[2];
    /** What earlier blocks add to the current block (the second halves). */
    std::vector<float> overlap[2];
    /** Partial block: what every partition but the first adds to it, and what they add to the next block. */
    std::vector<float> tail[2], tailSpill[2];
    AlignedFloats accRe[2], accIm[2];
    /** The history spectra each partition meets in one accumulation. */
    std::vector<const float*> meets;
    /** Transform buffers (aligned as the shared plans require): time, and the plans' work. */
    AlignedFloats timeBuffer, spectrumBuffer;
    /** The shared plans of fftSize points (set by prepare()). */
    const FFTPlan* fft = nullptr;
    int position = 0;
    bool tailReady = false;
    /** The second channel's state is the first one's (not kept in its own buffers). */
    bool mirrored = true;
    /** Samples for which both channels' inputs have been the same (since a reset: all of them). */
    static constexpr int sameSinceReset = 1 << 30;
    int sameInput = sameSinceReset;
};
