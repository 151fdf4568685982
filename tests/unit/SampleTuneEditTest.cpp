// A sample's tune and gain change on the message thread while voices play
// it: a new tune sounds from the next note that starts the sample, a new
// gain from the next block, and the audio thread reads both without a lock
// or an allocation.

#include <gtest/gtest.h>

#include "EngineRig.h"
#include "support/AudioThreadWatch.h"

#include <atomic>
#include <thread>

namespace
{
struct SampleTuneEdit : ::testing::Test
{
    static void SetUpTestSuite() { ASSERT_EQ (loadEngineSines ("E_sinesMem", false, 4096), 0); }
    static void TearDownTestSuite() { QNSamplePool::getInstance()->removeDB ("E_sinesMem"); }

    void TearDown() override { setTakes (69, 0, 1.0f); }

    /** Sets tune and gain of every take of a note, as the sample editor does. */
    static int setTakes (int note, int tune, float gain)
    {
        int n = 0;
        for (auto& g : QNSamplePool::getInstance()->groups)
            if (g->dbName == "E_sinesMem")
                for (auto& c : g->cycleGroups)
                    for (auto& s : c->samples)
                        if (s->info.rootNote == note)
                        {
                            s->info.tune = tune;
                            s->info.gain = gain;
                            ++n;
                        }
        return n;
    }
};

TEST_F (SampleTuneEdit, TuneSoundsFromTheNextNoteAndGainFromTheNextBlock)
{
    EngineRig rig (false, 2048);
    rig.noteOn (69);
    const auto first = rig.render (22050);
    EXPECT_NEAR (centsBetween (sineFrequency (first, 44100.0, 4000, 20000), 440.0), 0.0, 0.5);
    const float level = peakOf (first, 15000, 22050);

    // While the note sounds: its pitch stays, its level follows the gain at once.
    ASSERT_GT (setTakes (69, 30, 0.5f), 0);
    const auto during = rig.render (11025);
    EXPECT_NEAR (centsBetween (sineFrequency (during, 44100.0, 600, 11000), 440.0), 0.0, 0.5);
    EXPECT_NEAR (peakOf (during, 600, 11025) / level, 0.5f, 0.05f);

    // The next note plays the new tune.
    rig.noteOff (69);
    rig.render (44100);
    rig.noteOn (69);
    const auto next = rig.render (22050);
    EXPECT_NEAR (centsBetween (sineFrequency (next, 44100.0, 4000, 20000), 440.0), 30.0, 0.5);
}

TEST_F (SampleTuneEdit, TheAudioThreadTakesNoLockWhileTunesAreEdited)
{
    EngineRig rig (false, 2048);
    std::atomic<bool> done { false };
    std::atomic<long> allocations { -1 };
#if ORVO_WATCH_LOCKS
    locksTaken = 0;
    locksWaitedFor = 0;
#endif
    std::atomic<int> edits { 0 };
    std::thread audio (
        [&]
        {
            std::vector<float> l (256), r (256);
            float* ch[2] = { l.data(), r.data() };
            rig.noteOn (69);
            rig.inst.processAudio (ch, 2, 256);
            rig.inst.events.clear();
            while (edits.load() < 10)
                std::this_thread::yield();
#if ORVO_WATCH_LOCKS
            watchingLocks = true;
#endif
            AllocationCounter counter;
            for (int b = 0; b < 400; ++b)
            {
                // Notes restart now and then, so that voices read the tune too.
                if (b % 40 == 0)
                    rig.noteOn (69, 100);
                rig.inst.processAudio (ch, 2, 256);
                rig.inst.events.clear();
            }
            counter.stop();
#if ORVO_WATCH_LOCKS
            watchingLocks = false;
#endif
            allocations = counter.count() + counter.freed();
            done = true;
        });
    for (int i = 0; ! done.load(); ++i)
    {
        setTakes (69, i % 200 - 100, (float) (i % 20) / 10.0f);
        ++edits;
    }
    audio.join();
    EXPECT_EQ (allocations.load(), 0);
#if ORVO_WATCH_LOCKS
    EXPECT_EQ (locksTaken.load(), 0);
    EXPECT_EQ (locksWaitedFor.load(), 0);
#endif
}
} // namespace
