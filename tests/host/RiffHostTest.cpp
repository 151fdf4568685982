#include <gtest/gtest.h>

#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "host/ToneTiming.h"
#include "HostParamArg.h"

#include <cmath>

namespace
{
std::vector<float> renderRiff (const juce::File& midi, double tempo, double seconds, const juce::StringArray& extra)
{
    auto out = TempRoot::get().getChildFile ("riff-" + juce::String (tempo) + ".wav");
    juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(),
                             "--out", out.getFullPathName(), "--rate", "48000", "--block", "512",
                             "--tempo", juce::String (tempo), "--seconds", juce::String (seconds), "--wait", "90" };
    args.addArray (extra);
    return HostRunner::renderLeft (args, out);
}

/** Magnitude of one frequency in the 20 ms that end at frame `end` (Goertzel). */
double riffToneLevel (const std::vector<float>& x, double rate, double frequency, size_t end)
{
    return tonetiming::levelOverFrames (x, rate, frequency, end, (size_t) (0.02 * rate));
}

/** When a tone starts near `expected` seconds: the moment its 20 ms level crosses
    half way from where it was 100 ms before to its peak in the following 150 ms,
    less the 10 ms the window needs to reach half level. In seconds. */
double riffToneOnset (const std::vector<float>& x, double rate, double frequency, double expected)
{
    const auto at = [rate] (double t) { return (size_t) std::max (0.0, t * rate); };
    const double before = riffToneLevel (x, rate, frequency, at (expected - 0.1) + (size_t) (0.02 * rate));
    double peak = 0.0;
    for (double t = expected - 0.08; t < expected + 0.15; t += 0.001)
        peak = std::max (peak, riffToneLevel (x, rate, frequency, at (t)));
    const double half = before + 0.5 * (peak - before);
    for (double t = expected - 0.08; t < expected + 0.15; t += 0.0005)
        if (riffToneLevel (x, rate, frequency, at (t)) >= half)
            return t - 0.01;
    return -1.0;
}

} // namespace

TEST (RiffHost, DefaultRiffPlaysInTimeWithTheHostTempo)
{
    HostInstall::sines();
    // Key A#6 (106) switches riff play on at beat 0; the built-in riff plays an
    // eighth note on every beat: E4, G4, A4, B4. The metronome is off, and the
    // riff's notes ring for 0.1 s after their end ("S-Body Response" at its
    // minimum) so that a note's tail does not mask its repetition a measure later.
    auto midi = HostInstall::midiFile ("riff-play.mid", { { 0, 0x90, 106, 100 } });
    const double notes[] = { 64, 67, 69, 71 };

    struct Case { double hostTempo; bool sync; double playedTempo; };
    // With "R-Sync Toggle" on the riff follows the host; off, it keeps its own 120 BPM.
    for (const auto& c : { Case { 120.0, true, 120.0 }, Case { 90.0, true, 90.0 }, Case { 90.0, false, 120.0 } })
    {
        const double beat = 60.0 / c.playedTempo;
        const auto x = renderRiff (midi, c.hostTempo, 8.5 * beat,
                                   { "--param", paramArg (QNGRow::rMetronome, 0.0f), "--param", paramArg (QNGRow::sBodyResponse, 0.0f), "--param", paramArg (QNGRow::rSyncToggle, c.sync ? 1.0f : 0.0f) });
        ASSERT_FALSE (x.empty()) << c.hostTempo;

        // Each note starts on its beat (the first is checked from 20 ms on, where
        // the measuring window is full).
        for (int k = 1; k < 8; ++k)
        {
            const double f = 440.0 * std::pow (2.0, (notes[k % 4] - 69.0) / 12.0);
            EXPECT_NEAR (riffToneOnset (x, 48000.0, f, k * beat), k * beat, 0.008)
                << "host tempo " << c.hostTempo << ", sync " << c.sync << ", note " << k;
        }

        // The first note sounds (the stage plays at its level from the first sample).
        const double e4 = 440.0 * std::pow (2.0, -5.0 / 12.0);
        EXPECT_GT (riffToneLevel (x, 48000.0, e4, (size_t) (0.03 * 48000)), 0.03);
    }
}
