// orvo-host render's timed changes: a host parameter set at a time into the
// render acts from there on, and times outside the render are refused.

#include <gtest/gtest.h>

#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "HostParamArg.h"

#include <cmath>

TEST (TimedChangesHost, AParameterChangesAtItsTimeAndBadTimesAreRefused)
{
    HostInstall::sines();
    const auto midi = HostInstall::midiFile ("timed.mid", { { 0, 0x90, 52, 110 }, { 1900, 0x80, 52, 0 } });
    const auto out = TempRoot::get().getChildFile ("timed.wav");
    juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(), "--out",
                             out.getFullPathName(), "--rate", "48000", "--block", "512", "--seconds", "1", "--wait", "60" };

    // The master volume goes to its lowest at 0.5 s, between two blocks' starts.
    auto timed = args;
    timed.addArray ({ "--param-at", "0.5:" + paramArg (QNGRow::mMasterVol, 0.0f) });
    const auto r = HostRunner::run (timed);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    auto reader = HostRunner::openWav (out);
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&b, 0, b.getNumSamples(), 0, true, true);
    EXPECT_GT (b.getMagnitude (0, 12000, 12000), 1e-3f) << "heard before the change";
    EXPECT_LT (b.getMagnitude (0, 26400, 21600), 1e-4f) << "silent from 50 ms after it";

    for (const auto* bad : { "1.5:2=0", "0.5:2" })
    {
        auto refused = args;
        refused.addArray ({ "--param-at", bad });
        EXPECT_EQ (HostRunner::run (refused).exitCode, 1) << bad;
    }
    auto missingState = args;
    missingState.addArray ({ "--state-at", "0.5:" + TempRoot::get().getChildFile ("none.state").getFullPathName() });
    EXPECT_EQ (HostRunner::run (missingState).exitCode, 1);
}
