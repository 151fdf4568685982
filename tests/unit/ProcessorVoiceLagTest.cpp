#include <gtest/gtest.h>

#include "ORVODatabaseGenerator.h"
#include "PluginProcessor.h"
#include "QNGParameterRowNames.h"
#include "SettingsInstall.h"
#include "TempRoot.h"

namespace
{
/** Half-second sines on every key from 40 to 64: notes end inside blocks when their sample ends. */
void installLagSines()
{
    auto folder = TempRoot::get().getChildFile ("lag-sines");
    if (! folder.getChildFile ("ORVOBg_DBConfig.cf").existsAsFile())
    {
        folder.createDirectory();
        std::vector<int> notes;
        for (int k = 40; k <= 64; ++k)
            notes.push_back (k);
        ORVODatabaseGenerator::generateSines (folder, "ORVOBg", notes, 0.5);
    }
    installSampleSettings (folder, false, 1024);
}

/** The whole processor in keyboard play mode with 12 voices, 48 kHz, 256-frame blocks, the
    amplifier stage and the rack off: notes struck at frames all over the blocks (a key struck
    again is released first), the bend wheel and the sustain pedal moving. The left channel. */
std::vector<float> playThroughProcessor (bool lag)
{
    OrvoAudioProcessor p;
    p.waitForLoad();
    EXPECT_EQ (p.getLoadStatus(), "Success");
    p.getInstrument().voicesLagBehindEvents = lag;
    p.setParameterFromGUI (QNGRow::maxVoices, 12.0f, nullptr);
    // Offline, so that voices wait for the disk and both renders agree.
    p.setNonRealtime (true);
    p.prepareToPlay (48000.0, 256);
    p.setParameterFromGUI (QNGRow::playMode, 1.0f, nullptr);
    p.setParameterFromGUI (QNGRow::ampEnabled, 0.0f, nullptr);
    p.setParameterFromGUI (QNGRow::fxBypassed, 0.0f, nullptr);

    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, 256);
    int next = 0;
    for (int b = 0; b < 300; ++b)
    {
        juce::MidiBuffer midi;
        if (b % 2 == 0)
            for (int i = 0; i < 6; ++i, ++next)
            {
                const int key = 40 + (next * 7) % 25, at = (i * 41 + b * 13) % 256;
                midi.addEvent (juce::MidiMessage::noteOff (1, key), at);
                midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) (30 + (next * 29) % 97)), at);
            }
        if (b % 10 == 3)
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + (b * 977) % 4000 - 2000), 90);
        if (b == 60 || b == 200)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, b == 60 ? 127 : 0), 150);
        buffer.clear();
        p.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
    }
    p.releaseResources();
    return out;
}
} // namespace

// Voices that render behind the events sound as voices rendered up to every event's frame, through
// the whole processor: its control module, controller map and parameter handlers.
TEST (ProcessorVoiceLag, APhraseSoundsAsWithEveryVoiceRenderedInStep)
{
    TempRoot::clear();
    installLagSines();
    const auto lagging = playThroughProcessor (true);
    const auto inStep = playThroughProcessor (false);
    ASSERT_EQ (lagging.size(), inStep.size());
    float worst = 0.0f, peak = 0.0f;
    for (size_t i = 0; i < inStep.size(); ++i)
    {
        worst = std::max (worst, std::abs (lagging[i] - inStep[i]));
        peak = std::max (peak, std::abs (inStep[i]));
    }
    EXPECT_GT (peak, 0.05f);
    EXPECT_LE (worst, 2.0e-6f * peak);
}
