#include <gtest/gtest.h>

#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "LegatoLevels.h"
#include "LegatoMove.h"
#include "HostParamArg.h"
#include "ORVOSoundFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{
/** A small guitar database (every string, frets 0..7, short takes), generated once per build. */
juce::File articulationGuitar()
{
    static const juce::File folder = HostInstall::database (
        "articulation", { "--tiny", "--strings", "0,1,2,3,4,5", "--last-fret", "7", "--scale", "0.25" });
    HostInstall::writeSettings (folder, true, 16384);
    return folder;
}

constexpr int articulationRate = 44100;

/** Renders the MIDI file at a host rate with extra host parameters; the left channel. */
std::vector<float> renderLeft (const juce::File& midi, int rate, double seconds, const juce::StringArray& extra)
{
    auto out = TempRoot::get().getChildFile ("articulation.wav");
    out.deleteFile();
    juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(), "--out",
                             out.getFullPathName(), "--rate", juce::String (rate), "--block", "512", "--tempo", "120",
                             "--seconds", juce::String (seconds), "--wait", "90" };
    args.addArray (extra);
    auto r = HostRunner::run (args);
    EXPECT_EQ (r.exitCode, 0) << r.output;
    return HostRunner::leftChannel (out);
}

std::vector<float> articulationRender (const juce::File& midi, double seconds)
{
    // The effects rack stays out: its reverb tail would fill the silences the checks look at.
    return renderLeft (midi, articulationRate, seconds, { "--param", paramArg (QNGRow::fxBypassed, 0.0f) });
}

/** The same at any host rate, with extra host parameters; empty when the render is silent. */
std::vector<float> articulationRenderAt (const juce::File& midi, int rate, double seconds, const juce::StringArray& extra)
{
    auto x = renderLeft (midi, rate, seconds, extra);
    if (std::none_of (x.begin(), x.end(), [] (float v) { return v != 0.0f; }))
        return {};
    return x;
}

size_t articulationFrame (double seconds)
{
    return (size_t) (seconds * articulationRate);
}

double articulationRms (const std::vector<float>& x, double from, double to)
{
    double e = 0.0;
    size_t n = 0;
    for (auto i = articulationFrame (from); i < std::min (x.size(), articulationFrame (to)); ++i, ++n)
        e += (double) x[i] * x[i];
    return n > 0 ? std::sqrt (e / (double) n) : 0.0;
}

/** Magnitude of one frequency over a stretch (Goertzel, Hann window). */
double articulationMagnitude (const std::vector<float>& x, double from, double to, double hz)
{
    const auto a = articulationFrame (from), b = std::min (x.size(), articulationFrame (to));
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / articulationRate;
    double s1 = 0.0, s2 = 0.0;
    for (auto i = a; i < b; ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) (i - a) / (double) (b - a));
        const double s = x[i] * hann + 2.0 * std::cos (w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt (s1 * s1 + s2 * s2 - 2.0 * std::cos (w) * s1 * s2);
}

/** Fundamental near an expected frequency (within a fifth), by normalised autocorrelation. */
double articulationPitch (const std::vector<float>& x, double from, double to, double expected)
{
    const auto a = articulationFrame (from), b = std::min (x.size(), articulationFrame (to));
    const int minLag = (int) (articulationRate / (expected * 1.4)), maxLag = (int) (articulationRate / (expected / 1.4));
    if (b <= a + (size_t) maxLag + 2)
        return 0.0;
    const size_t length = b - a - (size_t) maxLag - 2;
    // The pitch heard is the lowest partial's: a stiff string's upper partials lie sharp of its
    // multiples and would pull a plain autocorrelation up, so they are filtered away first (four
    // one-pole low-passes at 1.5 times the expected pitch).
    std::vector<double> y (x.begin() + (long) a, x.begin() + (long) b);
    const double k = 1.0 - std::exp (-2.0 * 3.14159265358979 * 1.5 * expected / articulationRate);
    for (int pass = 0; pass < 4; ++pass)
    {
        double state = 0.0;
        for (auto& v : y)
            v = state += k * (v - state);
    }
    return articulationRate / ORVOSoundFigures::period (y.data(), length, minLag, maxLag).lag;
}

double articulationNoteHz (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

double articulationCents (double f, int note)
{
    return 1200.0 * std::log2 (f / articulationNoteHz (note));
}
} // namespace

TEST (ArticulationHost, PalmMuteKeyMakesTheNoteDecayFarFaster)
{
    articulationGuitar();
    // Articulation key at beat 0, then key 64 (high E, open) from beat 0.5 to beat 2.5.
    double ratio[2] {};
    int i = 0;
    for (int articulationKey : { 24, 26 })
    {
        auto midi = HostInstall::midiFile ("articulation-decay.mid", { { 0, 0x90, articulationKey, 100 },
                                                                       { 10, 0x80, articulationKey, 0 },
                                                                       { 480, 0x90, 64, 100 },
                                                                       { 2400, 0x80, 64, 0 } });
        const auto x = articulationRender (midi, 1.2);
        ASSERT_FALSE (x.empty());
        const double early = articulationRms (x, 0.27, 0.32);
        EXPECT_GT (early, 0.001) << articulationKey;
        ratio[i++] = articulationRms (x, 0.42, 0.47) / (early + 1.0e-12);
    }
    EXPECT_GT (ratio[0], 0.05);
    // The palm takes at least 12 dB more off the note within 150 ms.
    EXPECT_LT (ratio[1], ratio[0] * 0.25) << "sustain " << ratio[0] << ", palm mute " << ratio[1];
}

TEST (ArticulationHost, HarmonicKeysSoundAtTheHarmonicsPitch)
{
    articulationGuitar();
    struct Case
    {
        int articulationKey, key, soundingNote;
    };
    // Key 40 with the harmonic key is the 12th-fret harmonic of the low E (E3);
    // key 46 the 7th-fret harmonic pitched a semitone down (A#3); key 40 with
    // sustain the open low E.
    for (const auto& c : { Case { 25, 40, 52 }, Case { 25, 46, 58 }, Case { 24, 40, 40 } })
    {
        auto midi = HostInstall::midiFile ("articulation-nh.mid", { { 0, 0x90, c.articulationKey, 100 },
                                                                    { 10, 0x80, c.articulationKey, 0 },
                                                                    { 480, 0x90, c.key, 100 },
                                                                    { 2400, 0x80, c.key, 0 } });
        const auto x = articulationRender (midi, 1.0);
        ASSERT_FALSE (x.empty());
        const double f = articulationPitch (x, 0.3, 0.6, articulationNoteHz (c.soundingNote));
        EXPECT_NEAR (articulationCents (f, c.soundingNote), 0.0, 20.0) << c.articulationKey << " " << c.key;
        // The harmonic has no energy at the open string's fundamental.
        const double fundamental = articulationMagnitude (x, 0.3, 0.6, articulationNoteHz (40));
        const double octave = articulationMagnitude (x, 0.3, 0.6, articulationNoteHz (52));
        if (c.soundingNote == 52)
        {
            EXPECT_LT (fundamental, octave * 0.1);
        }
        if (c.soundingNote == 40)
        {
            EXPECT_GT (fundamental, octave * 0.2);
        }
    }
}

TEST (ArticulationHost, PhraseWithHammerOnSlideAndChordStrumHasItsOnsetsAndPitches)
{
    articulationGuitar();
    // 120 BPM, 1920 ticks per second. High E string:
    //   0.25 s open E (64); 0.5 s key 66 while 64 is held: hammer-on to fret 2;
    //   0.75 s both released, LS key; 1.0 s key 67 (fret 3) starts the phrase;
    //   1.25 s key 71: the phrase slides up fret by fret to fret 7;
    //   2.0 s strum mode on; 2.1 s chord key C1 (slot 0, C major); 2.25 s down stroke.
    auto midi = HostInstall::midiFile ("articulation-phrase.mid", { { 480, 0x90, 64, 100 },
                                                                    { 960, 0x90, 66, 100 },
                                                                    { 1000, 0x80, 64, 0 },
                                                                    { 1440, 0x80, 66, 0 },
                                                                    { 1500, 0x90, 28, 100 },
                                                                    { 1510, 0x80, 28, 0 },
                                                                    { 1920, 0x90, 67, 100 },
                                                                    { 2400, 0x90, 71, 100 },
                                                                    { 3600, 0x80, 71, 0 },
                                                                    { 3600, 0x80, 67, 0 },
                                                                    { 3840, 0x90, 97, 100 },
                                                                    { 3850, 0x80, 97, 0 },
                                                                    { 4032, 0x90, 36, 40 },
                                                                    { 4320, 0x90, 72, 100 },
                                                                    { 5700, 0x80, 72, 0 },
                                                                    { 5700, 0x80, 36, 0 } });
    const auto x = articulationRender (midi, 3.0);
    ASSERT_FALSE (x.empty());

    // Onsets: silence before the first note, sound right after it, a fresh attack at 1.0 s.
    EXPECT_LT (articulationRms (x, 0.0, 0.24), 1.0e-5);
    EXPECT_GT (articulationRms (x, 0.255, 0.3), 0.001);
    EXPECT_GT (articulationRms (x, 1.005, 1.05), 3.0 * articulationRms (x, 0.95, 0.995));

    // Pitches: open E, the hammered F#, the phrase's G, and the slide's B at the end.
    EXPECT_NEAR (articulationCents (articulationPitch (x, 0.3, 0.49, articulationNoteHz (64)), 64), 0.0, 20.0);
    EXPECT_NEAR (articulationCents (articulationPitch (x, 0.56, 0.74, articulationNoteHz (66)), 66), 0.0, 20.0);
    EXPECT_NEAR (articulationCents (articulationPitch (x, 1.05, 1.24, articulationNoteHz (67)), 67), 0.0, 20.0);
    EXPECT_NEAR (articulationCents (articulationPitch (x, 1.45, 1.65, articulationNoteHz (71)), 71), 0.0, 20.0);

    // The hammer-on starts late by the start time (15 ms at the default 35), and
    // early in the slide the pitch is still well below the target: it climbs fret by fret.
    EXPECT_NEAR (articulationCents (articulationPitch (x, 0.5, 0.514, articulationNoteHz (64)), 64), 0.0, 30.0);
    const double early = articulationCents (articulationPitch (x, 1.26, 1.30, articulationNoteHz (68)), 71);
    EXPECT_GT (early, -500.0);
    EXPECT_LT (early, -150.0);

    // The strum: silence before the stroke, then the tones of C major and not their neighbours.
    EXPECT_LT (articulationRms (x, 2.1, 2.24), 1.0e-4);
    EXPECT_GT (articulationRms (x, 2.27, 2.35), 0.001);
    for (int chordTone : { 48, 52, 55, 60 })
        for (int neighbour : { chordTone + 1 })
            EXPECT_GT (articulationMagnitude (x, 2.3, 2.6, articulationNoteHz (chordTone)),
                       3.0 * articulationMagnitude (x, 2.3, 2.6, articulationNoteHz (neighbour)))
                << chordTone;
}

TEST (ArticulationHost, LegatoNotesTakeOverAtTheLevelOfTheNoteTheyContinue)
{
    articulationGuitar();
    // A string, 120 BPM (1920 ticks per second). The legato notes of this database ring briefly
    // and then hold a loop 20 dB under their start, so a move that came in at the level its
    // sample starts with would jump far above the note it continues.
    //   0.5 s open A; 0.6 s key 47: hammer-on to fret 2; 1.1 s key 49: hammer-on to fret 4.
    //   2.0 s LS key; 2.05 s key 47 (fret 2); 2.3 s key 49: slide to fret 4;
    //   2.8 s key 52: the phrase slides up fret by fret to fret 7.
    auto midi = HostInstall::midiFile ("articulation-legato-level.mid",
                                       { { 960, 0x90, 45, 100 }, { 1152, 0x90, 47, 100 }, { 1172, 0x80, 45, 0 },
                                         { 2112, 0x90, 49, 100 }, { 2132, 0x80, 47, 0 }, { 3360, 0x80, 49, 0 },
                                         { 3840, 0x90, 28, 100 }, { 3850, 0x80, 28, 0 }, { 3936, 0x90, 47, 100 },
                                         { 4416, 0x90, 49, 100 }, { 4426, 0x80, 47, 0 }, { 5376, 0x90, 52, 100 },
                                         { 5386, 0x80, 49, 0 }, { 6720, 0x80, 52, 0 } });
    const auto x = articulationRender (midi, 3.6);
    ASSERT_FALSE (x.empty());

    // Levels over 20 ms (about two periods of the A string's notes), in dB.
    const auto db = [&x] (double t) { return 20.0 * std::log10 (articulationRms (x, t, t + 0.02) + 1.0e-12); };
    // The hammer-ons sound 15 ms late (the default start time). Each move is judged over the
    // 0.1 s in which the new note rings before its sample fades to its loop: it rises at most
    // 3 dB over the note it continues, and a hammer-on dips at most 2 dB under it. The rise is the
    // sustained note's: for a hammer-on the levels that overlap its tap (a click of a few frames
    // around the largest sample of the move's first 50 ms, whose peak the spacing test below
    // judges against the pick) are left out.
    struct Move
    {
        const char* what;
        double at, deepestDip;
        bool tapped;
    };
    for (const auto& m : { Move { "first hammer-on", 0.615, -2.0, true }, Move { "second hammer-on", 1.115, -2.0, true },
                           Move { "two-fret slide", 2.3, -4.0, false }, Move { "fret-by-fret slide", 2.8, -4.0, false } })
    {
        const double before = db (m.at - 0.025);
        EXPECT_GT (before, -80.0) << m.what << ": the continued note still sounds";
        double tap = -1.0;
        if (m.tapped)
        {
            size_t loudest = articulationFrame (m.at - 0.015);
            for (auto i = loudest; i < std::min (x.size(), articulationFrame (m.at + 0.035)); ++i)
                if (std::abs (x[i]) > std::abs (x[loudest]))
                    loudest = i;
            tap = (double) loudest / articulationRate;
        }
        double most = -300.0, least = 300.0;
        for (double t = m.at; t < m.at + 0.1; t += 0.005)
        {
            if (tap < 0.0 || t + 0.02 <= tap - 0.001 || t >= tap + 0.005)
                most = std::max (most, db (t));
            least = std::min (least, db (t));
        }
        std::printf ("%s: level change %+.1f dB, deepest dip %+.1f dB\n", m.what, most - before, least - before);
        EXPECT_LE (most - before, 3.0) << m.what;
        EXPECT_GE (least - before, m.deepestDip) << m.what;
    }
}

TEST (ArticulationHost, HammerOnsAndPullOffsJoinTheRingingNoteAtEverySpacing)
{
    // The high E string at full length, so that a note still rings a second after its pick.
    static const juce::File folder
        = HostInstall::database ("legato", { "--tiny", "--strings", "5", "--last-fret", "2", "--scale", "1" });
    HostInstall::writeSettings (folder, true, 16384);
    constexpr int rate = 48000;
    const auto peakDb = [] (const std::vector<float>& x, double from, double to)
    {
        double p = 0.0;
        for (auto i = (size_t) (from * rate); i < std::min (x.size(), (size_t) (to * rate)); ++i)
            p = std::max (p, (double) std::abs (x[i]));
        return 20.0 * std::log10 (p + 1.0e-30);
    };

    // Velocity 100 throughout: the open E picked 0.5 s in and key 66 (a hammer-on to fret 2), or
    // F# picked and key 64 (a pull-off to the open string), the move the given time after the pick.
    for (const auto& move : LegatoMove::everySpacing())
    {
        const bool hammer = move.hammer;
        const auto midi = HostInstall::midiFile ("legato-spacing.mid", move.events());
        const double at = move.at();
        const auto x = articulationRenderAt (midi, rate, at + 0.4, { "--param", paramArg (QNGRow::fxBypassed, 0.0f) });
        const auto what = juce::String (hammer ? "hammer-on " : "pull-off ") + juce::String (move.spacing, 1) + " s after the pick";
        ASSERT_FALSE (x.empty()) << what;

        // The level around the move (LegatoLevels.h): the level change is the
        // sustained note's, without the hammer-on's tap (judged by its peak under the pick
        // below); the dip is a fall under the continued note's own decay since the pick.
        const auto m = LegatoLevels::measure (x, rate, at, 0.5);
        const double under = peakDb (x, 0.5, at) - peakDb (x, at, at + 0.4);
        std::printf ("%s: %.1f dB under the pick, level change %+.1f dB, deepest dip %+.1f dB under the decay of %.0f dB/s\n",
                     what.toRawUTF8(), under, m.most - m.before, m.dip, -m.decay);
        EXPECT_LE (m.most - m.before, 3.0) << what;
        EXPECT_GE (m.dip, -2.0) << what;
        // A hammer-on's tap keeps its own level under the pick, however far the string has
        // decayed.
        if (hammer)
        {
            EXPECT_GE (under, 3.0) << what;
            EXPECT_LE (under, 10.0) << what;
        }
    }
}

TEST (ArticulationHost, ANoteAtTheVeryStartOfARenderSoundsAsItDoesHalfASecondIn)
{
    articulationGuitar();
    // The whole default chain (amplifier stage, mixer channels, effects rack): what the settings
    // switch on before the first block sounds from the first sample, not faded in from a state
    // nobody heard.
    const auto first = articulationRenderAt (
        HostInstall::midiFile ("start-first.mid", { { 0, 0x90, 45, 100 }, { 960, 0x80, 45, 0 } }), 48000, 1.0, {});
    const auto later = articulationRenderAt (
        HostInstall::midiFile ("start-later.mid", { { 960, 0x90, 45, 100 }, { 1920, 0x80, 45, 0 } }), 48000, 1.5, {});
    ASSERT_FALSE (first.empty());
    ASSERT_FALSE (later.empty());
    const auto levelDb = [] (const std::vector<float>& x, double from, double to)
    {
        double e = 0.0, peak = 0.0;
        for (auto i = (size_t) (from * 48000); i < std::min (x.size(), (size_t) (to * 48000)); ++i)
            e += (double) x[i] * x[i], peak = std::max (peak, (double) std::abs (x[i]));
        return std::pair { 10.0 * std::log10 (e / ((to - from) * 48000) + 1.0e-30), 20.0 * std::log10 (peak + 1.0e-30) };
    };
    for (double t = 0.0; t < 0.45; t += 0.05)
    {
        const auto [rmsFirst, peakFirst] = levelDb (first, t, t + 0.05);
        const auto [rmsLater, peakLater] = levelDb (later, 0.5 + t, 0.55 + t);
        EXPECT_NEAR (rmsFirst, rmsLater, 0.5) << "50 ms from " << t << " s";
        EXPECT_NEAR (peakFirst, peakLater, 0.5) << "50 ms from " << t << " s";
    }
}

TEST (ArticulationHost, StartTimeSkipsTheSameMillisecondsAtEveryRateAndKeepsTheAttack)
{
    articulationGuitar();
    // A picked note, then a palm mute (key 26 latches palm mutes) half a second later.
    const auto midi = HostInstall::midiFile ("start-time.mid", { { 0, 0x90, 45, 100 }, { 480, 0x80, 45, 0 },
                                                                 { 950, 0x90, 26, 100 }, { 955, 0x80, 26, 0 },
                                                                 { 960, 0x90, 45, 100 }, { 1440, 0x80, 45, 0 } });
    // Peak of [from, to) seconds.
    auto peakOf = [] (const std::vector<float>& x, int rate, double from, double to)
    {
        float p = 0.0f;
        for (auto i = (size_t) (from * rate); i < std::min (x.size(), (size_t) (to * rate)); ++i)
            p = std::max (p, std::abs (x[i]));
        return (double) p;
    };
    // Where the pick lets go: the first frame at a quarter of the first note's peak, in ms.
    auto onsetMs = [&peakOf] (const std::vector<float>& x, int rate)
    {
        const double threshold = 0.25 * peakOf (x, rate, 0.0, 0.45);
        for (size_t i = 0; i < x.size(); ++i)
            if (std::abs (x[i]) >= threshold)
                return 1000.0 * (double) i / rate;
        return -1.0;
    };

    std::vector<double> onsets;
    std::vector<float> at48;
    for (int rate : { 48000, 44100, 96000 })
    {
        const auto x = articulationRenderAt (midi, rate, 1.1, { "--param", paramArg (QNGRow::ampEnabled, 0.0f), "--param", paramArg (QNGRow::fxBypassed, 0.0f) });
        ASSERT_FALSE (x.empty());
        onsets.push_back (onsetMs (x, rate));
        if (rate == 48000)
            at48 = x;
    }
    // The default start time (35 ms) leaves 15 ms of the 50 ms the pick rests on the string.
    for (double onset : onsets)
        EXPECT_NEAR (onset, onsets[0], 0.5) << onset;
    EXPECT_NEAR (onsets[0], 15.0, 3.0);

    // Skipping the contact loses nothing of the stroke, picked or palm-muted.
    const auto fromZero = articulationRenderAt (midi, 48000, 1.1, { "--param", paramArg (QNGRow::mStartTime, 0.0f), "--param", paramArg (QNGRow::ampEnabled, 0.0f), "--param", paramArg (QNGRow::fxBypassed, 0.0f) });
    ASSERT_FALSE (fromZero.empty());
    for (auto [from, to] : { std::pair { 0.0, 0.45 }, std::pair { 0.5, 0.95 } })
    {
        ASSERT_GT (peakOf (fromZero, 48000, from, to), 0.0) << from;
        EXPECT_NEAR (20.0 * std::log10 (peakOf (at48, 48000, from, to) / peakOf (fromZero, 48000, from, to)), 0.0, 0.5) << from;
    }
}

TEST (ArticulationHost, OutputIsExactlyZeroOnceTheVoicesHaveEnded)
{
    articulationGuitar();
    // A held note released after 0.3 s, and a note left to run to the end of its take.
    const auto midi = HostInstall::midiFile ("zero-tail.mid", { { 0, 0x90, 45, 100 }, { 576, 0x80, 45, 0 },
                                                                { 1920, 0x90, 64, 110 }, { 3840, 0x80, 64, 0 } });
    const auto x = articulationRenderAt (midi, 48000, 3.0, { "--param", paramArg (QNGRow::ampEnabled, 0.0f), "--param", paramArg (QNGRow::fxBypassed, 0.0f) });
    ASSERT_FALSE (x.empty());
    // Once a note has faded to exact zeros, no frame sounds again until the next note-on.
    auto checkSilentAfter = [&x] (size_t from, size_t to, const char* what)
    {
        size_t zeros = 0, i = from;
        for (; i < to && zeros < 32; ++i)
            zeros = x[i] == 0.0f ? zeros + 1 : 0;
        EXPECT_LT (i, to) << what << " never fades to silence";
        for (; i < to; ++i)
            ASSERT_EQ (x[i], 0.0f) << what << ": frame " << i << " after the fade";
    };
    checkSilentAfter ((size_t) (0.3 * 48000), (size_t) (1.0 * 48000), "released note");
    checkSilentAfter ((size_t) (1.0 * 48000), x.size(), "note played to its end");
}

TEST (ArticulationHost, RepeatedStrikesRepeatNoTakeWithinFourAndHeldLoopsKeepFalling)
{
    articulationGuitar();
    // Eight strikes of one key at one velocity, 0.7 s apart (each has faded out before the next):
    // the round robin starts every pass one take later, and with five takes no strike sounds
    // as any of the three before it.
    std::vector<std::array<int, 4>> events;
    for (int s = 0; s < 8; ++s)
    {
        events.push_back ({ 1344 * s, 0x90, 52, 100 });
        events.push_back ({ 1344 * s + 576, 0x80, 52, 0 });
    }
    const auto x = articulationRenderAt (HostInstall::midiFile ("strikes.mid", events), 48000, 5.8, { "--param", paramArg (QNGRow::ampEnabled, 0.0f), "--param", paramArg (QNGRow::fxBypassed, 0.0f) });
    ASSERT_FALSE (x.empty());
    const size_t spacing = (size_t) (0.7 * 48000), window = 48000 / 4;
    ASSERT_GE (x.size(), 7 * spacing + window);
    for (size_t a = 0; a < 8; ++a)
        for (size_t b = a + 1; b < 8 && b <= a + 3; ++b)
            EXPECT_FALSE (std::equal (x.begin() + (long) (a * spacing), x.begin() + (long) (a * spacing + window),
                                      x.begin() + (long) (b * spacing)))
                << "strikes " << a + 1 << " and " << b + 1;

    // A velocity-127 note (the artificial harmonic, the default) held 4 s: its take rings for a
    // moment and goes on in a loop that keeps falling, never holding a level.
    const auto held = articulationRenderAt (HostInstall::midiFile ("held-ah.mid", { { 0, 0x90, 52, 127 }, { 7680, 0x80, 52, 0 } }),
                                            48000, 4.2, { "--param", paramArg (QNGRow::ampEnabled, 0.0f), "--param", paramArg (QNGRow::fxBypassed, 0.0f) });
    ASSERT_FALSE (held.empty());
    auto secondDb = [&held] (int s)
    {
        double e = 0.0;
        for (size_t i = (size_t) s * 48000; i < (size_t) (s + 1) * 48000; ++i)
            e += (double) held[i] * held[i];
        return 10.0 * std::log10 (e / 48000.0 + 1.0e-30);
    };
    for (int s = 1; s < 4; ++s)
        EXPECT_GE (secondDb (s - 1) - secondDb (s), 3.0) << "second " << s;
}
