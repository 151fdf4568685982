#include <gtest/gtest.h>

#include "host/HostInstall.h"
#include "host/HostRunner.h"

#include <cmath>
#include <cstdio>

// Figures of the generated guitar as a player meets it through the bundle: a
// held note, a held chord, the velocity sweep, palm mutes and noises. Slow (it
// generates every string to fret 12 at full length), so it is not part of the
// test run; run it after changing the generator:
//   build/tests/orvo_host_tests --gtest_also_run_disabled_tests --gtest_filter='*SoundFigures*'

namespace
{
constexpr int figuresRate = 48000;

std::vector<float> figuresRender (const juce::File& midi, double seconds, const juce::StringArray& extra = {})
{
    static const juce::File folder = []
    {
        auto f = TempRoot::get().getChildFile ("figures-guitar");
        f.createDirectory();
        HostInstall::generate (f, { "--last-fret", "12" });
        return f;
    }();
    HostInstall::writeSettings (folder, true, 16384);
    auto out = TempRoot::get().getChildFile ("figures.wav");
    out.deleteFile();
    juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(), "--out",
                             out.getFullPathName(), "--rate", juce::String (figuresRate), "--block", "512", "--tempo",
                             "120", "--seconds", juce::String (seconds), "--wait", "90" };
    args.addArray (extra);
    auto r = HostRunner::run (args);
    EXPECT_EQ (r.exitCode, 0) << r.output;
    auto reader = HostRunner::openWav (out);
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

/** 50 ms RMS levels in dB. */
std::vector<double> figuresEnvelope (const std::vector<float>& x)
{
    std::vector<double> levels;
    const size_t w = figuresRate / 20;
    for (size_t i = 0; i + w <= x.size(); i += w)
    {
        double e = 0.0;
        for (size_t k = 0; k < w; ++k)
            e += (double) x[i + k] * x[i + k];
        levels.push_back (10.0 * std::log10 (e / (double) w + 1.0e-30));
    }
    return levels;
}

double figuresPeak (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    double p = 0.0;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        p = std::max (p, (double) std::abs (x[i]));
    return 20.0 * std::log10 (p + 1.0e-30);
}

/** Share in dB of the energy above 2 kHz over [from, from + 8192) (DFT on a coarse grid of bins). */
double figuresHighShare (const std::vector<float>& x, size_t from)
{
    const size_t n = 8192;
    double hi = 0.0, all = 0.0;
    for (size_t k = 2; k < n / 2; k += 3)
    {
        double re = 0.0, im = 0.0;
        const double w = 2.0 * juce::MathConstants<double>::pi * (double) k / (double) n;
        for (size_t i = 0; i < n && from + i < x.size(); i += 1)
        {
            const double hann = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) n);
            re += hann * x[from + i] * std::cos (w * (double) i);
            im += hann * x[from + i] * std::sin (w * (double) i);
        }
        const double e = re * re + im * im;
        all += e;
        if ((double) k * figuresRate / (double) n > 2000.0)
            hi += e;
    }
    return 10.0 * std::log10 (hi / all);
}
} // namespace

TEST (SoundFigures, DISABLED_HeldNotesChordVelocityPalmMutesAndNoises)
{
    // A key held 8 s: the largest drop between 50 ms windows until it lies 60 dB under its peak.
    for (int key : { 40, 64, 76 })
    {
        const auto midi = HostInstall::midiFile ("figures-held.mid", { { 0, 0x90, key, 100 }, { 15360, 0x80, key, 0 } });
        const auto env = figuresEnvelope (figuresRender (midi, 8.5));
        ASSERT_FALSE (env.empty());
        const double top = *std::max_element (env.begin(), env.end());
        double worst = 0.0, at4 = env.size() > 80 ? env[80] - top : -200.0, endsAt = 0.0;
        for (size_t i = 1; i < env.size() && env[i - 1] > top - 60.0; ++i)
            worst = std::max (worst, env[i - 1] - env[i]), endsAt = (double) i * 0.05;
        std::printf ("held key %d: largest 50 ms drop %.1f dB until -60 dB (reached at %.2f s), at 4 s %.1f dB\n", key,
                     worst, endsAt, at4);
    }

    // A held C major chord: the level over time.
    const auto chord = HostInstall::midiFile ("figures-chord.mid", { { 0, 0x90, 48, 100 }, { 0, 0x90, 52, 100 },
                                                                     { 0, 0x90, 55, 100 }, { 0, 0x90, 60, 100 },
                                                                     { 0, 0x90, 64, 100 }, { 15360, 0x80, 48, 0 },
                                                                     { 15360, 0x80, 52, 0 }, { 15360, 0x80, 55, 0 },
                                                                     { 15360, 0x80, 60, 0 }, { 15360, 0x80, 64, 0 } });
    const auto env = figuresEnvelope (figuresRender (chord, 8.5));
    std::printf ("held chord:");
    for (double t : { 0.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0 })
        if ((size_t) (t * 20) < env.size())
            std::printf (" %.0fs %.1f dB", t, env[(size_t) (t * 20)]);
    std::printf ("\n");

    // Velocity 20 .. 115 on key 52: peak and the share above 2 kHz.
    double lastPeak = 0.0;
    for (int v = 20; v <= 115; v += 5)
    {
        const auto midi = HostInstall::midiFile ("figures-vel.mid", { { 0, 0x90, 52, v }, { 960, 0x80, 52, 0 } });
        const auto x = figuresRender (midi, 0.6);
        const double peak = figuresPeak (x);
        std::printf ("velocity %3d: peak %.1f dB (step %+.1f), above 2 kHz %.1f dB\n", v, peak, v > 20 ? peak - lastPeak : 0.0,
                     figuresHighShare (x, (size_t) (0.02 * figuresRate)));
        lastPeak = peak;
    }

    // Start time 0 against the default, for a held note and a palm mute (key 26 latches palm mutes).
    for (bool palm : { false, true })
    {
        const auto midi = palm ? HostInstall::midiFile ("figures-palm.mid", { { 0, 0x90, 26, 100 }, { 10, 0x80, 26, 0 },
                                                                               { 20, 0x90, 45, 100 }, { 960, 0x80, 45, 0 } })
                               : HostInstall::midiFile ("figures-note.mid", { { 0, 0x90, 45, 100 }, { 960, 0x80, 45, 0 } });
        const auto x = figuresRender (midi, 0.8);
        const auto zero = figuresRender (midi, 0.8, { "--param", "321=0" });
        const auto e = figuresEnvelope (x);
        size_t i20 = 0;
        const double top = *std::max_element (e.begin(), e.end());
        while (i20 < e.size() && e[i20] > top - 20.0)
            ++i20;
        std::printf ("%s: peak %.1f dB (start 0: %.1f dB), -20 dB after %.2f s, above 2 kHz %.1f dB\n",
                     palm ? "palm mute" : "sustain  ", figuresPeak (x), figuresPeak (zero), (double) i20 * 0.05,
                     figuresHighShare (x, (size_t) (0.02 * figuresRate)));
    }

    // Noises (shift noise key 89, string hit key 90) against a note at the same velocity.
    for (int key : { 89, 90 })
    {
        const auto midi = HostInstall::midiFile ("figures-noise.mid", { { 0, 0x90, key, 100 }, { 960, 0x80, key, 0 } });
        std::printf ("noise key %d: peak %.1f dB\n", key, figuresPeak (figuresRender (midi, 0.8)));
    }
}
