// The effects rack heard through the real bundle: the default reverb leaves
// a tail after the last note, and the delay echoes a note in time with the
// host tempo, whatever the time signature.

#include <gtest/gtest.h>

#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "HostParamArg.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
constexpr int rackRate = 48000;

/** Both channels of a render of one short note. */
juce::AudioBuffer<float> renderNote (const juce::StringArray& extra, double seconds)
{
    HostInstall::strumGuitar();
    const auto midi = HostInstall::midiFile ("rack-note.mid", { { 0, 0x90, 64, 110 }, { 96, 0x80, 64, 0 } });
    const auto out = TempRoot::get().getChildFile ("rack-render.wav");
    out.deleteFile();
    juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(),
                             "--out", out.getFullPathName(), "--rate", juce::String (rackRate), "--block", "512",
                             "--tempo", "120", "--seconds", juce::String (seconds), "--wait", "90" };
    args.addArray (extra);
    const auto r = HostRunner::run (args);
    EXPECT_EQ (r.exitCode, 0) << r.output;
    auto b = HostRunner::readWav (out);
    if (b.getNumChannels() == 0)
    {
        ADD_FAILURE() << r.output;
        b.setSize (2, 0);
    }
    return b;
}

double rackRms (const juce::AudioBuffer<float>& b, double from, double to)
{
    return b.getNumSamples() == 0 ? 0.0 : b.getRMSLevel (0, (int) (from * rackRate), (int) ((to - from) * rackRate));
}

/** The first sample whose magnitude exceeds a thousandth of the channel's peak. */
int onset (const float* x, int n)
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max (peak, std::abs (x[i]));
    for (int i = 0; i < n; ++i)
        if (std::abs (x[i]) > 1.0e-3f * peak)
            return i;
    return -1;
}
} // namespace

TEST (EffectsRackHost, DefaultReverbLeavesATailThatTheEffectsSwitchRemoves)
{
    // The amplifier stage stays out, so that the dry guitar ends in silence.
    const auto wet = renderNote ({ "--param", paramArg (QNGRow::ampEnabled, 0.0f) }, 1.6);
    const auto dry = renderNote ({ "--param", paramArg (QNGRow::ampEnabled, 0.0f), "--param", paramArg (QNGRow::fxBypassed, 0.0f) }, 1.6);
    ASSERT_GT (wet.getNumSamples(), 0);
    ASSERT_GT (dry.getNumSamples(), 0);
    EXPECT_LT (rackRms (dry, 1.1, 1.5), 1.0e-7);
    EXPECT_GT (rackRms (wet, 1.1, 1.5), 1.0e-5);
}

TEST (EffectsRackHost, DelayEchoesHalfASecondLaterAt120BpmInFourFourAndSixEight)
{
    for (const char* signature : { "4/4", "6/8" })
    {
        const auto plain = renderNote ({ "--timesig", signature }, 1.2);
        const auto echoed = renderNote ({ "--timesig", signature, "--param", paramArg (QNGRow::fxDelayToggle, 1.0f) }, 1.2);
        ASSERT_EQ (plain.getNumSamples(), echoed.getNumSamples());
        ASSERT_GT (plain.getNumSamples(), 0);
        const int n = plain.getNumSamples();
        juce::AudioBuffer<float> echo (2, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                echo.setSample (c, i, echoed.getSample (c, i) - plain.getSample (c, i));

        const int noteLeft = onset (plain.getReadPointer (0), n), noteRight = onset (plain.getReadPointer (1), n);
        const int echoLeft = onset (echo.getReadPointer (0), n), echoRight = onset (echo.getReadPointer (1), n);
        ASSERT_GE (noteLeft, 0);
        EXPECT_NEAR (echoLeft - noteLeft, rackRate / 2, 48) << signature;
        EXPECT_NEAR (echoRight - noteRight, rackRate / 2 + 336, 48) << signature;
    }
}
