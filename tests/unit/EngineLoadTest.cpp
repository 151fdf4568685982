#include <gtest/gtest.h>

#include "ORVODatabaseGenerator.h"
#include "PluginProcessor.h"
#include "QNClock.h"
#include "QNDSHelper.h"
#include "QNProperty.h"
#include "QNSamplePool.h"
#include "TempRoot.h"
#include "SettingsInstall.h"

#include <atomic>
#include <thread>

namespace
{
/** Installs settings that point at two sine databases named like the pickups. */
juce::File installPickupSines()
{
    auto folder = TempRoot::get().getChildFile ("load-sines");
    if (! folder.getChildFile ("ORVONk_DBConfig.cf").existsAsFile())
    {
        folder.createDirectory();
        ORVODatabaseGenerator::generateSines (folder, "ORVOBg", { 45, 57, 69, 76 }, 1.0);
        ORVODatabaseGenerator::generateSines (folder, "ORVONk", { 45, 57, 69, 76 }, 1.0);
    }
    installSampleSettings (folder, false, 1024);
    return folder;
}

void removeSettings()
{
    removeSampleSettings();
}

/** Renders one block as the host wrapper does (under the callback lock, skipped while suspended). */
float renderBlock (OrvoAudioProcessor& p, juce::AudioBuffer<float>& buffer, int& counter)
{
    juce::MidiBuffer midi;
    const int key = 45 + (counter % 4) * 12 % 32;
    if (counter % 8 == 0)
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), counter % buffer.getNumSamples());
    if (counter % 8 == 5)
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    ++counter;
    buffer.clear();
    const juce::ScopedLock sl (p.getCallbackLock());
    if (! p.isSuspended())
        p.processBlock (buffer, midi);
    return buffer.getMagnitude (0, buffer.getNumSamples());
}
} // namespace

TEST (EngineLoad, DatabasesSwitchWhileSeveralInstancesPlay)
{
    installPickupSines();
    {
        auto a = std::make_unique<OrvoAudioProcessor>();
        auto b = std::make_unique<OrvoAudioProcessor>();
        a->waitForLoad();
        b->waitForLoad();
        EXPECT_EQ (a->getLoadStatus(), "Success");
        EXPECT_EQ (b->getLoadStatus(), "Success");
        // a renders like an offline host (voices wait for the disk), b like a device.
        a->setNonRealtime (true);
        a->prepareToPlay (48000.0, 256);
        b->prepareToPlay (96000.0, 256);

        std::atomic<bool> stop { false };
        std::atomic<float> loudest { 0.0f };
        std::atomic<int> blocks { 0 };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            int ca = 0, cb = 0;
            while (! stop)
            {
                loudest = std::max (loudest.load(), renderBlock (*a, buffer, ca));
                renderBlock (*b, buffer, cb);
                ++blocks;
            }
        });

        for (int i = 0; i < 6; ++i)
        {
            a->changeDB (i % 2 == 0 ? "ORVONk" : "ORVOBg", true);
            b->changeDB (i % 2 == 0 ? "ORVOBg" : "ORVONk", true);
            std::this_thread::sleep_for (std::chrono::milliseconds (30));
        }
        a->waitForLoad();
        b->waitForLoad();
        // Eight notes after the last load, however slowly the audio thread runs.
        for (const int loaded = blocks.load(); blocks.load() < loaded + 64;)
            std::this_thread::yield();
        stop = true;
        audio.join();

        EXPECT_EQ (a->getLoadStatus(), "Success");
        EXPECT_EQ (a->getInstrument().dbName, "ORVOBg");
        EXPECT_EQ (b->getInstrument().dbName, "ORVONk");
        EXPECT_GT (loudest.load(), 0.01f);

        // One instance goes while the other keeps its thread.
        a.reset();
        EXPECT_TRUE (QNDSHelper::isRunning());
        b.reset();
    }
    // The last instance stopped and joined the disk thread.
    EXPECT_FALSE (QNDSHelper::isRunning());
    for (auto name : { "ORVOBg", "ORVONk" })
        for (int i = 0; i < 4; ++i)
            QNSamplePool::getInstance()->removeDB (name);
    removeSettings();
}

TEST (EngineLoad, AMarkerTextIsNeverUsedAsTheSampleFolder)
{
    removeSettings();
    OrvoAudioProcessor p;
    p.waitForLoad();
    // No settings: "InstDir" reads as a marker; the load reports it and the code of a missing file.
    EXPECT_EQ (p.getLoadStatus(), "InstDir Read Error; 7; ");
}

namespace
{
struct FakeHead : juce::AudioPlayHead
{
    bool playing = true;
    double ppq = 5.0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setPpqPosition (ppq);
        info.setBpm (90.0);
        return info;
    }
};

struct LoadTestClock : QNClock
{
    bool onHit() override
    {
        hits += 1.0;
        return false;
    }
};
} // namespace

TEST (EngineLoad, HostTransportReachesTheClocksAndAStopResetsOnce)
{
    removeSettings();
    OrvoAudioProcessor p;
    p.waitForLoad();
    p.prepareToPlay (48000.0, 256);
    FakeHead head;
    p.setPlayHead (&head);

    LoadTestClock clock;
    clock.turnOn (1.0, 1.0, &p.getParameterList().beatsPerFrame, 0.0, false, false, true);
    p.getInstrument().addClock (&clock);

    juce::AudioBuffer<float> buffer (2, 256);
    int counter = 1;
    renderBlock (p, buffer, counter);
    EXPECT_DOUBLE_EQ (p.getParameterList().bpm.load(), 90.0);
    EXPECT_TRUE (p.getParameterList().hostPlaying.load());
    // The clock took the host position, then advanced one block at 90 BPM and 48 kHz.
    EXPECT_NEAR (clock.position, 5.0 + 256 * 1.5 / 48000.0, 1e-9);

    head.playing = false;
    renderBlock (p, buffer, counter);
    EXPECT_FALSE (p.getParameterList().hostPlaying.load());
    EXPECT_TRUE (p.getInstrument().clockList.empty());
    EXPECT_FALSE (clock.active);
    p.setPlayHead (nullptr);
}
