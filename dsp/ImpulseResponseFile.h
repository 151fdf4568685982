#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>

/** The steps that turn a stored impulse response into one a convolution
    plays: read the WAV, bring it to the playing rate, level it.
    Threading: plain functions on their arguments; they allocate, so they
    belong to loading threads, never to the audio thread. */
namespace ImpulseResponseFile
{
    /** The first two channels of a WAV file in memory and its rate, or an
        empty buffer (rate untouched) when the bytes hold no usable response. */
    juce::AudioBuffer<float> decode (const void* data, std::size_t size, double& rate);

    /** The response at another rate, by JUCE's resampling source (as long as
        it lasts); the response itself when either rate is unusable or they agree. */
    juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& response, double from, double to);
    /** The same, taking the response's storage instead of copying it (for a response not needed afterwards). */
    juce::AudioBuffer<float> resample (juce::AudioBuffer<float>&& response, double from, double to);

    /** Scales the response to 0.125 over the root of its larger channel energy
        (summed in order); a silent response stays as it is. */
    void normalise (juce::AudioBuffer<float>& response);
}
