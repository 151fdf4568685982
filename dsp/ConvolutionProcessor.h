#pragma once

#include "QNAmpModule.h"
#include "ResponseConvolution.h"

#include <juce_dsp/juce_dsp.h>

/** A signal-chain block around a convolution without latency (uniformly
    partitioned), processed in place in chunks of at most blockSize samples.

    A response is handed over as a whole embedded RIFF/WAVE file, stereo,
    untrimmed, at its full length and normalised. The convolution builds the
    new response on the thread of its queue and takes it over (with its own
    short crossfade) at the start of a later process() call; nobody waits.
    A response taken over before anything went through the convolution since
    prepare() starts at once, without the crossfade (there is nothing to fade
    from), so that a block whose load was finished before it plays as one
    whose response was loaded before prepare().

    Threading: construction and prepare() allocate (preparation time). load()
    on the thread that owns the block's settings (it neither allocates nor
    blocks). process() and reset() on the audio thread. */
class ConvolutionProcessor : public AmpProcessor
{
public:
    /** The convolution posts its loading work to queue, which must outlive it. */
    explicit ConvolutionProcessor (ConvolutionQueue& queue);

    /** Keeps the response (so that prepare() can load it again) and loads it. */
    void load (const void* data, int size) noexcept;
    /** Resets the convolution, loads the response again and prepares for a spec;
        the response is in place when this returns. Preparation time. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the convolution's state. */
    void reset() override;

    ResponseConvolution convolution;
    /** The loaded response's file bytes (not owned: embedded data). */
    const void* responseData = nullptr;
    /** Its size in bytes. */
    int responseSize = 0;
    /** Largest chunk handed to the convolution. */
    int blockSize = 512;
    /** Something went through the convolution since prepare() (audio thread). */
    bool played = false;

protected:
    /** In place, in chunks of at most blockSize; n < 1 does nothing. */
    void processChannels (int numSamples, float* const* channels, int numChannels) noexcept override;
};
