#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "QNStateChunk.h"
#include "host/HostRunner.h"
#include "host/HostedBundle.h"
#include "TempRoot.h"
#include "HostParamArg.h"

#include <map>

namespace
{
/** Value of every Parameter element of a state that the host saved, by short
    name. The host keeps the plug-in's chunk base64-encoded in its own
    VST3PluginState document. */
std::map<juce::String, juce::String> parameterValues (const juce::File& stateFile)
{
    std::map<juce::String, juce::String> values;
    juce::MemoryBlock saved;
    if (! stateFile.loadFileAsData (saved))
        return values;
    if (auto doc = HostedBundle::pluginDocument (saved))
        for (auto* e : doc->getChildWithTagNameIterator ("Parameter"))
            values[e->getStringAttribute ("Name")] = e->getStringAttribute ("Value");
    return values;
}

} // namespace

TEST (ParameterTableHost, HostListsTheTableAsTheGoldenFileSays)
{
    auto r = HostRunner::run ({ "params", "--bundle", HostRunner::bundle() });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    juce::StringArray instrument { "position\tindex\tname\tdefault\ttext0\ttext1" };
    juce::StringArray others;
    for (auto& line : juce::StringArray::fromLines (r.output))
    {
        auto cells = juce::StringArray::fromTokens (line, "\t", "");
        if (cells.size() < 7 || cells[0] == "position")
            continue;
        if (cells[2] == "-")
            others.add (cells[3]);
        else
            instrument.add (cells[0] + "\t" + cells[2] + "\t" + cells[3] + "\t" + cells[4] + "\t" + cells[5] + "\t" + cells[6]);
    }

    auto golden = HostRunner::sourceDir().getChildFile ("tests/host/golden/params.tsv");
    ASSERT_TRUE (golden.existsAsFile());
    const auto expected = juce::StringArray::fromLines (golden.loadFileAsString().trimEnd());
    ASSERT_EQ (instrument.size(), 1 + 218);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (instrument[i], expected[i]) << "line " << i;

    // Besides its own 218, the host sees JUCE's bypass and the parameters that
    // carry MIDI controllers and pitch bend, all after the instrument's.
    EXPECT_TRUE (others.contains ("Bypass"));
    EXPECT_TRUE (others.contains ("MIDI CC 0|1"));
    EXPECT_TRUE (others.contains ("MIDI CC 0|129")) << "pitch bend";
}

TEST (ParameterTableHost, AutomationAndControllersReachTheTable)
{
    auto dir = TempRoot::get();
    auto midiFile = dir.getChildFile ("controllers.mid");
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0.0);
        track.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0.0);
        track.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 0.0);
        track.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0.0);
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (track);
        juce::FileOutputStream out (midiFile);
        ASSERT_TRUE (out.openedOk() && midi.writeTo (out));
    }

    auto state = dir.getChildFile ("after.state");
    auto r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--out", dir.getChildFile ("c.wav").getFullPathName(),
                                "--seconds", "0.2", "--param", paramArg (QNGRow::mMic1Vol, 0.25f), "--param", paramArg (QNGRow::mCapo, 1.0f), "--param", paramArg (QNGRow::mDoublingTog, 1.0f),
                                "--midi", midiFile.getFullPathName(), "--state-out", state.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    auto values = parameterValues (state);
    // Host automation reached the table (that the table does not report such a
    // change back to the host is checked in-process, where the adapters' listener
    // calls can be observed) ...
    EXPECT_EQ (values["M-Mic 1 Vol"], "0.5");
    EXPECT_EQ (values["M-Capo"], "11");
    EXPECT_EQ (values["M-Doubling Tog"], "1");
    // ... and the default controller map: pitch bend, modulation wheel, volume, hold pedal.
    EXPECT_EQ (values["M-Pitch Bend"], "1");
    EXPECT_EQ (values["M-Vibrato"], "1");
    EXPECT_EQ (values["M-Master Vol"], "1.01");
    EXPECT_EQ (values["Hold Pedal Tog"], "1");
}
