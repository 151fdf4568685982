// The effects rack as a whole: the order of its effects and their gates, and
// its settings changing from other threads while the audio thread runs it.

#include <gtest/gtest.h>

#include "QNFxModuleV1.h"
#include "QNGDspSettings.h"
#include "QNGParameterRowNames.h"
#include "QNParameterList.h"
#include "support/SwitchedRack.h"

#include <array>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Repeatable noise: the same seed gives the same samples. nextFloat lies in 0 to 1, so values run
// from -0.25 to 0.25.
std::vector<float> rackNoise (int n, int seed)
{
    juce::Random random (seed);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = 0.5f * (random.nextFloat() - 0.5f);
    return x;
}

// Processes both vectors in place, in blocks of at most 512 frames. The last block may be shorter:
// 44100 frames make 86 full blocks and one of 68. The right vector must be at least as long as the
// left.
void runRack (QNFxModuleV1& rack, std::vector<float>& left, std::vector<float>& right)
{
    for (size_t start = 0; start < left.size(); start += 512)
    {
        const size_t n = std::min<size_t> (512, left.size() - start);
        float* channels[2] = { left.data() + start, right.data() + start };
        juce::dsp::AudioBlock<float> block (channels, 2, n);
        juce::dsp::ProcessContextReplacing<float> context (block);
        rack.processBlock (context);
    }
}
} // namespace

TEST (EffectsRack, DelayOnWithoutLinesAndReverbOffLeavesTheEqualiserOutputUntouched)
{
    SwitchedRack switched ({ QNGRow::fxDelayToggle });
    auto& rack = switched.rack;
    // A lone equaliser given the same settings as the rack's serves as the reference for what the
    // rack should put out.
    QNEQV1 twin;
    for (auto* eq : { &rack.eq, &twin })
    {
        eq->setParam (0, eqGain, 9.0f);
        eq->setParam (1, eqType, 0.0f);
        eq->setParam (1, eqFrequency, 200.0f);
        eq->setParam (1, eqActivated, 1.0f);
        eq->setParam (1, eqEnabled, 1.0f);
        eq->isOn = true;
    }
    // Both conditions are what the test is about; if either failed, a difference in the output
    // would say nothing about the equaliser path.
    ASSERT_FALSE (rack.reverb.isActive());
    ASSERT_EQ (rack.delay.getActiveCount(), 0);

    auto left = rackNoise (8192, 1), right = rackNoise (8192, 2);
    auto twinLeft = left, twinRight = right;
    runRack (rack, left, right);
    // Uses the same 512-frame blocks as runRack, and 8192 is exactly 16 of them. The results are
    // compared bit for bit, so the rack may not add even a rounding step.
    for (size_t start = 0; start < twinLeft.size(); start += 512)
    {
        float* channels[2] = { twinLeft.data() + start, twinRight.data() + start };
        juce::dsp::AudioBlock<float> block (channels, 2, 512);
        twin.process (block);
    }
    EXPECT_EQ (left, twinLeft);
    EXPECT_EQ (right, twinRight);
}

TEST (EffectsRack, ReverbTailAndItsSwitchOffFade)
{
    SwitchedRack switched;
    auto& rack = switched.rack;
    rack.reverb.setOn (true);
    rack.reverb.setSendDb (-12.0f);

    // The engine takes its response on its own thread: silence until it has arrived.
    for (int wait = 0; wait < 100000 && rack.reverb.getCurrentResponseSize() < 1000; ++wait)
    {
        // Fresh zeros each time, as the rack writes its output back into the buffers.
        std::vector<float> l (512, 0.0f), r (512, 0.0f);
        runRack (rack, l, r);
        std::this_thread::yield();
    }
    ASSERT_GE (rack.reverb.getCurrentResponseSize(), 1000);
    {
        std::vector<float> l (8192, 0.0f), r (8192, 0.0f);
        runRack (rack, l, r); // past the engine's own crossfade
    }

    // An impulse, then silence: the wet tail follows.
    std::vector<float> left (44100, 0.0f), right (44100, 0.0f);
    left[0] = right[0] = 1.0f;
    runRack (rack, left, right);
    // The peak of the second half, long after the impulse: the larger of the negated minimum and
    // the maximum, so a range of -0.002 to 0.001 gives 0.002.
    const auto tail = juce::FloatVectorOperations::findMinAndMax (left.data() + 22050, 22050);
    EXPECT_GT (std::max (-tail.getStart(), tail.getEnd()), 1.0e-5f);

    // Switched off, it fades for 0.1 s and is then silent.
    rack.reverb.setOn (false);
    // Switching off must not stop the processing at once, or the fade would never be run.
    EXPECT_TRUE (rack.needsProcessing());
    std::vector<float> l2 (8192, 0.0f), r2 (8192, 0.0f);
    runRack (rack, l2, r2);
    EXPECT_FALSE (rack.reverb.isActive());
    // At 44.1 kHz the fade takes 4410 frames, so frame 8000 is well past it and must be exactly
    // zero.
    EXPECT_EQ (l2[8000], 0.0f);
}

TEST (EffectsRackThreads, SettingsChangeFromAnotherThreadWhileAudioRuns)
{
    SwitchedRack switched ({ QNGRow::fxCompToggle, QNGRow::fxDelayToggle });
    auto& rack = switched.rack;
    rack.eq.isOn = true;
    rack.reverb.setOn (true);
    // Done before the settings thread starts, so this setup cannot overlap with its changes.
    for (int n = 0; n < 2; ++n)
    {
        rack.delay.lines[(size_t) n].activated = rack.delay.lines[(size_t) n].enabled = true;
        rack.delay.updateInstanceNumber_();
    }

    std::atomic<bool> done { false };
    std::atomic<int> rounds { 0 };
    std::thread settings ([&]
    {
        for (int round = 0; ! done.load(); ++round)
        {
            rack.eq.setParam (round % 8, eqType, (float) (round % 5));
            // Band and flag come from the same counter, so odd bands are switched on and even ones
            // off, while the type, with its period of 5, still varies on every band.
            rack.eq.setParam (round % 8, eqActivated, (float) (round % 2));
            rack.eq.setParam (round % 8, eqEnabled, 1.0f);
            // Every third round solos a band; the others pass -1 for none.
            rack.eq.setSoloInstanceIndex (round % 3 == 0 ? round % 8 : -1);
            rack.delay.setNoteValue (round % 18);
            rack.delay.setTimeFactor (round % 6, 1 + round % 8);
            rack.reverb.setRoomSize (50 + round % 100);
            rack.reverb.setPreDelayMs (round % 50);
            rack.reverb.setResponseIndex (round % 4);
            rack.requestThreshold (-10.0f - (float) (round % 40));
            rack.requestRatio (1.0f + (float) (round % 7));
            rack.requestSoftKnee (round % 2 == 0);
            // Stored last, so a counted round has made all of its changes.
            rounds = round + 1;
        }
    });

    std::vector<float> left (512), right (512);
    juce::Random random (3);
    // Runs at least 600 blocks, and longer if the other thread is slow, so that at least 5 full
    // rounds overlap with the audio.
    for (int block = 0; block < 600 || rounds.load() < 5; ++block)
    {
        for (int i = 0; i < 512; ++i)
            left[(size_t) i] = right[(size_t) i] = 0.3f * (random.nextFloat() - 0.5f);
        if (block % 25 == 0)
            rack.updateBPM (block % 50 == 0 ? 60.0 : 140.0, 4);
        // The audio thread changes the equaliser too, so both threads write settings of the same
        // bands.
        rack.eq.setParam (block % 8, eqFrequency, 100.0f + (float) (block % 50) * 100.0f);
        rack.eq.setParam (block % 8, eqGain, (float) (block % 12));
        if (block % 40 == 0)
            rack.eq.fadeInWorkingInstances();
        runRack (rack, left, right);
        for (float v : left)
            ASSERT_TRUE (std::isfinite (v));
    }
    // Must be set before the join, since the settings loop ends only on this flag.
    done = true;
    settings.join();
    // Comes after the join, when no new request can arrive from the settings thread.
    rack.runPendingWork();
    EXPECT_GE (rounds.load(), 5);
}
