#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

/** What the command-line host leaves: the lines it prints and the WAV files
    it renders. */
struct HostOutput
{
    /** The value after "key<TAB>" on the first line that starts with it. */
    static juce::String field (const juce::String& output, const juce::String& key);

    static std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& f);

    /** Every channel of a WAV file; no channels when it cannot be read. */
    static juce::AudioBuffer<float> readWav (const juce::File& f);

    /** The left channel of a WAV file; empty when it cannot be read. */
    static std::vector<float> leftChannel (const juce::File& f);
};
