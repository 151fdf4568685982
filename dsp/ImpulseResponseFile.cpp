/*
 * Prepares an impulse response in three separate steps: decode() turns WAV bytes into float
 * samples, resample() brings them to another rate and normalise() sets their level. Each works
 * only on its arguments, so the caller passes the buffer and the rate from one to the next.
 */
#include "ImpulseResponseFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace ImpulseResponseFile
{
    juce::AudioBuffer<float> decode (const void* data, std::size_t size, double& rate)
    {
        if (data == nullptr || size == 0)
            return {};
        juce::WavAudioFormat wav;
        // The stream reads the caller's bytes in place, so they must stay valid until the read
        // below is done.
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (data, size, false), true));
        if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples <= 0
            || reader->lengthInSamples > (1 << 26))
            return {};
        juce::AudioBuffer<float> samples (juce::jlimit (1, 2, (int) reader->numChannels), (int) reader->lengthInSamples);
        reader->read (samples.getArrayOfWritePointers(), samples.getNumChannels(), 0, samples.getNumSamples());
        rate = reader->sampleRate;
        return samples;
    }

    juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& response, double from, double to)
    {
        if (from == to || from <= 0.0 || to <= 0.0)
            return response;
        return resample (juce::AudioBuffer<float> (response), from, to);
    }

    juce::AudioBuffer<float> resample (juce::AudioBuffer<float>&& response, double from, double to)
    {
        if (from == to || from <= 0.0 || to <= 0.0)
            return std::move (response);
        // Input samples per output sample: from 96000 to 48000 the ratio is 2, and 1000 samples
        // become 500 frames.
        const auto ratio = from / to;
        // Must outlive the source below, which refers to these samples without copying them.
        juce::AudioBuffer<float> original = std::move (response);
        juce::MemoryAudioSource memory (original, false);
        juce::ResamplingAudioSource resampler (&memory, false, original.getNumChannels());
        const auto frames = juce::roundToInt (std::max (1.0, original.getNumSamples() / ratio));
        // In pieces: the resampler's own buffer holds a piece's input, not the whole response's.
        constexpr int piece = 4096;
        resampler.setResamplingRatio (ratio);
        resampler.prepareToPlay (std::min (frames, piece), from);
        juce::AudioBuffer<float> result (original.getNumChannels(), frames);
        for (int done = 0; done < frames; done += piece)
            resampler.getNextAudioBlock ({ &result, done, std::min (piece, frames - done) });
        return result;
    }

    void normalise (juce::AudioBuffer<float>& response)
    {
        float largest = 0.0f;
        for (int c = 0; c < response.getNumChannels(); ++c)
        {
            float energy = 0.0f;
            const float* s = response.getReadPointer (c);
            for (int i = 0; i < response.getNumSamples(); ++i)
                energy += s[i] * s[i];
            largest = std::max (largest, energy);
        }
        // Avoids dividing by almost nothing. Above the limit one gain serves both channels, which
        // keeps their balance: an energy of 4 has the root 2 and gives 0.0625.
        if (largest < 1.0e-8f)
            return;
        response.applyGain (0.125f / std::sqrt (largest));
    }
}
