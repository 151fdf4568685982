#include <gtest/gtest.h>

#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "QNSystemFolders.h"
#include "HostParamArg.h"

#include <cmath>

namespace
{
constexpr int strumHostRate = 44100;

/** RMS of the second difference over [from, to) seconds: the bright part of the
    sound, which a new pluck brings and a ringing string soon loses. */
double strumHostAttack (const std::vector<float>& x, double from, double to)
{
    const auto a = (size_t) std::max (2.0, from * strumHostRate), b = std::min (x.size(), (size_t) (to * strumHostRate));
    double e = 0.0;
    for (auto i = a; i < b; ++i)
    {
        const double d = (double) x[i] - 2.0 * x[i - 1] + x[i - 2];
        e += d * d;
    }
    return b > a ? std::sqrt (e / (double) (b - a)) : 0.0;
}

/** Magnitude of one frequency over [from, to) seconds (Goertzel, Blackman window:
    its low side lobes keep the low string's partials out). */
double strumHostMagnitude (const std::vector<float>& x, double from, double to, double hz)
{
    const auto a = (size_t) (from * strumHostRate), b = std::min (x.size(), (size_t) (to * strumHostRate));
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / strumHostRate;
    double s1 = 0.0, s2 = 0.0;
    for (auto i = a; i < b; ++i)
    {
        const double phase = 2.0 * juce::MathConstants<double>::pi * (double) (i - a) / (double) (b - a);
        const double window = 0.42 - 0.5 * std::cos (phase) + 0.08 * std::cos (2.0 * phase);
        const double s = x[i] * window + 2.0 * std::cos (w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt (s1 * s1 + s2 * s2 - 2.0 * std::cos (w) * s1 * s2);
}
} // namespace

TEST (StrumHost, PatternStrumsTheHeldChordOnEveryBeatOfTheHost)
{
    HostInstall::strumGuitar();
    HostInstall::strumContent();

    // Strum mode on (key 97), chord 1 (key 36) and pattern 1 (key 60) held from
    // the first frame; a 400 ms strum over two strings puts the high string
    // 200 ms after the low one.
    const auto midi = HostInstall::midiFile ("strum-pattern.mid", { { 0, 0x90, 97, 100 },
                                                                    { 0, 0x90, 36, 100 },
                                                                    { 0, 0x90, 60, 100 },
                                                                    { 10, 0x80, 97, 0 },
                                                                    { 7680, 0x80, 36, 0 },
                                                                    { 7680, 0x80, 60, 0 } });
    for (const double bpm : { 100.0, 75.0 })
    {
        const auto out = TempRoot::get().getChildFile ("strum-pattern.wav");
        out.deleteFile();
        const auto r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(),
                                          "--out", out.getFullPathName(), "--rate", juce::String (strumHostRate),
                                          "--block", "512", "--tempo", juce::String (bpm), "--seconds", "3",
                                          "--param", paramArg (QNGRow::sStrumTime, 0.3995f), "--param", paramArg (QNGRow::ampEnabled, 0.0f), "--wait", "90" });
        ASSERT_EQ (r.exitCode, 0) << r.output;
        auto reader = HostRunner::openWav (out);
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
        const std::vector<float> x (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());

        // Every beat: the chord was choked before it and the low string starts on
        // it; the high string (F#4, fret 2) follows 200 ms later.
        const double beat = 60.0 / bpm, fSharp = 369.99;
        int strokes = 0;
        for (double t = 0.0; t + 0.35 < 2.2; t += beat, ++strokes)
        {
            // The takes hold 50 ms of pick contact, of which the default start time skips 35 ms;
            // the strings ring bright until the choke, so the stroke stands out by about twice.
            const double quiet = strumHostAttack (x, t - 0.045, t - 0.005), struck = strumHostAttack (x, t + 0.015, t + 0.055);
            if (t > 0.0)
            {
                EXPECT_GT (struck, 1.8 * quiet) << bpm << " BPM, beat at " << t << " s: " << quiet << " -> " << struck;
            }
            EXPECT_GT (struck, 0.001) << bpm << " BPM, beat at " << t << " s";
            const double before = strumHostMagnitude (x, t + 0.10, t + 0.19, fSharp);
            const double after = strumHostMagnitude (x, t + 0.21, t + 0.30, fSharp);
            EXPECT_GT (after, 2.0 * before) << bpm << " BPM, beat at " << t << " s: " << before << " -> " << after;
        }
        EXPECT_GE (strokes, 3);
    }
}
