#include <gtest/gtest.h>

#include "ORVODatabaseGenerator.h"
#include "PluginProcessor.h"
#include "QNProperty.h"
#include "TempRoot.h"
#include "SettingsInstall.h"

namespace
{
void installStormSines()
{
    auto folder = TempRoot::get().getChildFile ("storm-sines");
    if (! folder.getChildFile ("ORVOBg_DBConfig.cf").existsAsFile())
    {
        folder.createDirectory();
        ORVODatabaseGenerator::generateSines (folder, "ORVOBg", { 45, 57, 69, 76 }, 1.0);
    }
    installSampleSettings (folder, false, 1024);
}

/** Renders frames [0, total) in blocks of blockSize, with two note-ons at
    each of the first notes / 2 frames. */
std::vector<float> renderStorm (int blockSize, int total, int notes, OrvoAudioProcessor& p)
{
    p.waitForLoad();
    EXPECT_EQ (p.getLoadStatus(), "Success");
    // Offline, so that voices wait for the disk and both renders agree.
    p.setNonRealtime (true);
    p.prepareToPlay (44100.0, blockSize);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int start = 0; start < total; start += blockSize)
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < notes; ++i)
        {
            const int frame = i / 2;
            if (frame < start || frame >= start + blockSize)
                continue;
            const int key = 45 + 12 * (i % 3);
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), frame - start);
        }
        buffer.clear();
        p.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    p.releaseResources();
    return out;
}
} // namespace

// A block with more events than the engine's list holds renders them all:
// the events beyond the list's size change the sound, none is dropped.
TEST (EventStorm, EventsBeyondTheListOfOneBlockStillPlay)
{
    TempRoot::clear();
    installStormSines();
    OrvoAudioProcessor capped, storm;
    const auto first = renderStorm (2048, 2048, 1000, capped); // what the list holds
    const auto all = renderStorm (2048, 2048, 2500, storm);    // 1,500 more, up to frame 1,250
    EXPECT_EQ (storm.droppedEvents.load(), 0);
    ASSERT_EQ (first.size(), all.size());
    float difference = 0.0f;
    for (size_t i = 500; i < all.size(); ++i)
        difference = std::max (difference, std::abs (all[i] - first[i]));
    EXPECT_GT (difference, 0.01f);
}

// 1,500 note-ons at one frame: the list takes what it holds, the rest is
// carried to the start of the next block; every note reaches the engine.
TEST (EventStorm, MoreEventsAtOneFrameThanTheListHoldsPlayInTheNextBlock)
{
    TempRoot::clear();
    installStormSines();
    OrvoAudioProcessor p;
    struct CountNoteOns : QNInstrument::MessageObserver
    {
        int noteOns = 0;
        void messageReachedEngine (const QNCtrlMsg& msg) override { noteOns += msg.type == QNCtrlMsg::noteOn; }
    } seen;
    p.waitForLoad();
    p.prepareToPlay (44100.0, 512);
    p.getInstrument().messageObserver = &seen;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer burst, none;
    for (int i = 0; i < 1500; ++i)
        burst.addEvent (juce::MidiMessage::noteOn (1, 45 + 12 * (i % 3), (juce::uint8) 100), 100);
    p.processBlock (buffer, burst);
    const int firstBlock = seen.noteOns;
    p.processBlock (buffer, none);
    p.getInstrument().messageObserver = nullptr;

    EXPECT_LT (firstBlock, 1500);
    EXPECT_EQ (seen.noteOns, 1500);
    EXPECT_EQ (p.droppedEvents.load(), 0);
}
