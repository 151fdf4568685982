#include <gtest/gtest.h>

#include "ORVODatabaseGenerator.h"
#include "PluginProcessor.h"
#include "QNProperty.h"
#include "QNStateChunk.h"
#include "SettingsInstall.h"
#include "TempRoot.h"

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// Two instances of the plug-in in one process, each with its own audio thread,
// share the process-wide sample pool while states that switch the database and
// the voice count load into both from other threads.

namespace
{
/** Sine databases named like the two pickups; whole samples in memory when
    inMemory (the head covers them), else streamed behind a short head. */
void installPickupSines (bool inMemory)
{
    const auto folder = TempRoot::get().getChildFile ("instance-sines");
    if (! folder.getChildFile ("ORVONk_DBConfig.cf").existsAsFile())
    {
        folder.createDirectory();
        ORVODatabaseGenerator::generateSines (folder, "ORVOBg", { 45, 57, 69 }, 0.5);
        ORVODatabaseGenerator::generateSines (folder, "ORVONk", { 45, 57, 69 }, 0.5);
    }
    ASSERT_TRUE (installSampleSettings (folder, false, inMemory ? 48000 : 1024));
}

void removeSettings()
{
    removeSampleSettings();
}

/** A state of p's table with another database and voice limit. */
juce::MemoryBlock stateWith (OrvoAudioProcessor& p, const char* database, int voices)
{
    auto& list = p.getParameterList();
    list.setParameter (QNGRow::maxVoices, (float) voices);
    auto document = list.saveState();
    document->getChildByName ("DBName")->setAttribute ("Value", database);
    juce::MemoryBlock chunk;
    QNStateChunk::wrap (*document, chunk);
    return chunk;
}

/** An audio thread as a host's: blocks under the callback lock, skipped while the host
    suspends; keys struck again and again. Keeps the loudest block and the number of
    silent blocks after the first `warmUp`. */
struct AudioThread
{
    OrvoAudioProcessor& p;
    int warmUp = 0;
    std::atomic<bool> stop { false }, forgetLoudest { false };
    std::atomic<int> blocks { 0 }, silentBlocks { 0 };
    std::atomic<float> loudest { 0.0f };
    std::thread thread;

    AudioThread (OrvoAudioProcessor& processor, int silentFrom, bool releaseNotes)
        : p (processor), warmUp (silentFrom), thread ([this, releaseNotes] { run (releaseNotes); })
    {
    }

    ~AudioThread() { join(); }

    void join()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    void run (bool releaseNotes)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        for (int n = 0; ! stop.load(); ++n)
        {
            juce::MidiBuffer midi;
            // Two keys in turn, each struck long before the other ends.
            if (n % 24 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, n % 48 == 0 ? 57 : 69, (juce::uint8) 100), n % 200);
            if (releaseNotes && n % 24 == 20)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            buffer.clear();
            {
                const juce::ScopedLock sl (p.getCallbackLock());
                if (! p.isSuspended())
                    p.processBlock (buffer, midi);
            }
            const float level = buffer.getMagnitude (0, 0, 256);
            // Only this thread writes the peak: a reset asked for from another
            // thread cannot be lost under a late write of the old peak.
            loudest = std::max (forgetLoudest.exchange (false) ? 0.0f : loudest.load(), level);
            if (n >= warmUp && level < 1.0e-6f)
                ++silentBlocks;
            ++blocks;
            // A block's worth of real time is about 5 ms: a fifth of it keeps
            // the thread ahead of a real host's without spinning a core for
            // as long as the loads take.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }
};
} // namespace

TEST (InstanceThreads, TwoInstancesPlayWhileStatesSwitchDatabaseAndVoicesInBoth)
{
    TempRoot::clear();
    installPickupSines (false);
    {
        std::array<std::unique_ptr<OrvoAudioProcessor>, 2> instances { std::make_unique<OrvoAudioProcessor>(),
                                                                       std::make_unique<OrvoAudioProcessor>() };
        for (auto& p : instances)
        {
            p->waitForLoad();
            ASSERT_EQ (p->getLoadStatus(), "Success");
            p->prepareToPlay (48000.0, 256);
        }
        // One instance renders in real time, the other offline (its blocks wait for loads).
        instances[1]->setNonRealtime (true);

        // Every pairing of database and voice limit.
        const std::array<juce::MemoryBlock, 4> states { stateWith (*instances[0], "ORVONk", 200),
                                                        stateWith (*instances[0], "ORVOBg", 12),
                                                        stateWith (*instances[0], "ORVONk", 2),
                                                        stateWith (*instances[0], "ORVOBg", 128) };

        std::vector<std::unique_ptr<AudioThread>> audio;
        for (auto& p : instances)
            audio.push_back (std::make_unique<AudioThread> (*p, 0, true));

        // Two threads load 200 states between them, into both instances in turn, while a
        // third moves the voice limit as the pages would.
#if defined(__SANITIZE_THREAD__)
        constexpr int loads = 60;
#else
        constexpr int loads = 200;
#endif
        std::atomic<int> next { 0 };
        std::atomic<bool> loading { true };
        auto loader = [&]
        {
            for (int i; (i = next.fetch_add (1)) < loads;)
            {
                const auto& chunk = states[(size_t) ((i / 2) % 4)];
                instances[(size_t) (i % 2)]->setStateInformation (chunk.getData(), (int) chunk.getSize());
            }
        };
        std::thread loaderA (loader), loaderB (loader);
        std::thread pages ([&]
        {
            for (int i = 0; loading.load(); ++i)
            {
                instances[(size_t) (i % 2)]->setParameterFromGUI (QNGRow::maxVoices, (float) (4 + i % 60), nullptr);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });
        loaderA.join();
        loaderB.join();
        loading = false;
        pages.join();
        for (auto& p : instances)
            p->waitForLoad();
        // The instances play on once the loads are done: each sounds again
        // within a few strikes (one every 24 blocks, after the samples a
        // loaded state asks for have been read), at most 4,000 blocks on.
        for (auto& a : audio)
            a->forgetLoudest = true;
        for (auto& a : audio)
        {
            const int seen = a->blocks.load();
            while (a->blocks.load() < seen + 8
                   || (a->loudest.load() <= 0.01f && a->blocks.load() < seen + 4000))
                std::this_thread::yield();
            a->join();
        }

        for (size_t k = 0; k < instances.size(); ++k)
        {
            SCOPED_TRACE ("instance " + std::to_string (k));
            auto& p = *instances[k];
            EXPECT_EQ (p.getLoadStatus(), "Success");
            // The voices follow the last stored limit.
            const int limit = (int) p.getParameterList().getParameter (QNGRow::maxVoices);
            EXPECT_EQ (p.getInstrument().polyphony, limit);
            EXPECT_EQ (p.getInstrument().audioModule.voiceCount, limit);
            EXPECT_EQ (p.getInstrument().dbName, p.getChosenDatabase());
            EXPECT_GT (audio[k]->loudest.load(), 0.01f);
        }
    }
    removeSettings();
}

// One instance switches its database back and forth (loading one the pool does
// not hold, unloading it again) while the other plays on: none of the other's
// blocks falls silent.
TEST (InstanceThreads, ADatabaseSwitchInOneInstanceLeavesTheOtherPlaying)
{
    TempRoot::clear();
    installPickupSines (true);
    {
        OrvoAudioProcessor switching, playing;
        for (auto* p : { &switching, &playing })
        {
            p->waitForLoad();
            ASSERT_EQ (p->getLoadStatus(), "Success");
            p->prepareToPlay (48000.0, 256);
        }
        const auto other = stateWith (switching, "ORVONk", 128);
        const auto same = stateWith (switching, "ORVOBg", 128);

        AudioThread audio (playing, 8, false);
        for (int i = 0; i < 8; ++i)
        {
            const auto& chunk = i % 2 == 0 ? other : same;
            switching.setStateInformation (chunk.getData(), (int) chunk.getSize());
            switching.waitForLoad();
            ASSERT_EQ (switching.getLoadStatus(), "Success");
        }
        const int seen = audio.blocks.load();
        while (audio.blocks.load() < std::max (seen, audio.warmUp) + 8)
            std::this_thread::yield();
        audio.join();

        EXPECT_EQ (switching.getInstrument().dbName, "ORVOBg");
        EXPECT_EQ (audio.silentBlocks.load(), 0) << "of " << audio.blocks.load() << " blocks";
        EXPECT_GT (audio.loudest.load(), 0.01f);
    }
    removeSettings();
}
