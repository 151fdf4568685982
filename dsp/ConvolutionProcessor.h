#pragma once

#include "QNAmpModule.h"

#include <juce_dsp/juce_dsp.h>

/** A signal-chain block around JUCE's convolution engine: zero latency
    (uniformly partitioned), processed in place in chunks of at most
    blockSize samples.

    A response is handed over as a whole embedded RIFF/WAVE file, loaded with
    stereo requested, no trimming, its full length and normalisation. The
    engine builds the new response on the thread of its message queue and
    takes it over (with its own short crossfade) at the start of a later
    process() call; nobody waits.

    Threading: construction and prepare() allocate (preparation time). load()
    on the thread that owns the cabinet's settings (it neither allocates nor
    blocks). process() and reset() on the audio thread. */
class ConvolutionProcessor : public AmpProcessor
{
public:
    /** The engine posts its loading work to queue, which must outlive it. */
    explicit ConvolutionProcessor (juce::dsp::ConvolutionMessageQueue& queue);

    /** Keeps the response (so that prepare() can load it again) and loads it. */
    void load (const void* data, int size);
    /** Resets the engine, loads the response again and prepares for a spec; the
        response is in place when this returns. Preparation time. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Mono, in place; n < 1 does nothing. */
    void process (int numSamples, float* samples) override;
    /** Stereo, in place; n < 1 does nothing. */
    void process (int numSamples, float* const* channels) override;
    /** Clears the engine's state. */
    void reset() override;

    juce::dsp::Convolution convolution;
    /** The loaded response's file bytes (not owned: embedded data). */
    const void* responseData = nullptr;
    /** Its size in bytes. */
    int responseSize = 0;
    /** Largest chunk handed to the engine. */
    int blockSize = 512;

private:
    void run (int numSamples, float* const* channels, size_t numChannels) noexcept;
};
