// The amplifier stage's default head heard through the real bundle: a held
// sine note comes out with the harmonics of the 57 Tweed's gain stage.

#include <gtest/gtest.h>

#include "host/HostInstall.h"
#include "support/ToneAmplitude.h"
#include "host/HostRunner.h"
#include "HostParamArg.h"

#include <cmath>

namespace
{
std::vector<float> renderHeld (const juce::StringArray& extra)
{
    HostInstall::sines();
    // Key 45 (110 Hz) from beat 0.5 (0.25 s, as the engine's host tests start
    // their notes), held for the whole render.
    const auto midi = HostInstall::midiFile ("amp-heads-held.mid", { { 480, 0x90, 45, 120 }, { 3600, 0x80, 45, 0 } });
    const auto out = TempRoot::get().getChildFile ("amp-heads.wav");
    out.deleteFile();
    juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(),
                             "--out", out.getFullPathName(), "--rate", "48000", "--block", "256",
                             "--tempo", "120", "--seconds", "1.5", "--wait", "90" };
    args.addArray (extra);
    return HostRunner::renderLeft (args, out);
}

double amplitudeAt (const std::vector<float>& x, double hz, size_t from, size_t to)
{
    return toneamplitude::hannAmplitudeAt (x, 48000.0, hz, from, to);
}

/** Second and third harmonic against the fundamental, in dB, after the stage's fade-in. */
double harmonicsDb (const std::vector<float>& x)
{
    const size_t from = 28800, to = 67200; // 0.6 s .. 1.4 s
    const double fundamental = amplitudeAt (x, 110.0, from, to);
    const double h = std::hypot (amplitudeAt (x, 220.0, from, to), amplitudeAt (x, 330.0, from, to));
    return 20.0 * std::log10 (std::max (h, 1e-12) / std::max (fundamental, 1e-12));
}
} // namespace

TEST (AmpHeadsHost, TheDefaultStageAddsTheTweedsHarmonics)
{
    // Defaults: stage on, model 0 (57 Tweed), pedal slot off.
    const auto amp = renderHeld ({});
    const auto dry = renderHeld ({ "--param", paramArg (QNGRow::ampEnabled, 0.0f) });
    ASSERT_FALSE (amp.empty());
    ASSERT_FALSE (dry.empty());
    EXPECT_GT (amplitudeAt (amp, 110.0, 28800, 67200), 1e-3) << "the note is heard through the stage";
    const double withStage = harmonicsDb (amp), without = harmonicsDb (dry);
    EXPECT_LT (without, -60.0) << "the sine database plays pure sines";
    EXPECT_GT (withStage, -45.0);
    EXPECT_GT (withStage, without + 20.0);
}
