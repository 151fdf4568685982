/*
 * Picks values out of the host's printed text and loads its WAV files, with the readers layered so
 * that leftChannel uses readWav and readWav uses openWav.
 */
#include "HostOutput.h"

juce::String HostOutput::field (const juce::String& output, const juce::String& key)
{
    // The tab is part of the match, so the key "peak" does not pick up a line starting with
    // "peakDb".
    for (auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith (key + "\t"))
            return line.fromFirstOccurrenceOf ("\t", false, false);
    return {};
}

std::unique_ptr<juce::AudioFormatReader> HostOutput::openWav (const juce::File& f)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (f.createInputStream().release(), true));
}

juce::AudioBuffer<float> HostOutput::readWav (const juce::File& f)
{
    juce::AudioBuffer<float> b;
    if (auto reader = f.existsAsFile() ? openWav (f) : nullptr)
    {
        b.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);
    }
    return b;
}

std::vector<float> HostOutput::leftChannel (const juce::File& f)
{
    const auto b = readWav (f);
    // Without a channel there is no read pointer to ask for.
    if (b.getNumChannels() == 0)
        return {};
    return { b.getReadPointer (0), b.getReadPointer (0) + b.getNumSamples() };
}
