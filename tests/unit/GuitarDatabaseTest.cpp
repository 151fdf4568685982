#include <gtest/gtest.h>

#include "ORVODatabaseGenerator.h"
#include "QNAttackOffsetFile.h"
#include "QNSamplePool.h"
#include "support/SineFrequency.h"
#include "unit/SampleDBFixture.h"

#include <cmath>
#include <juce_dsp/juce_dsp.h>

using namespace sampledb_test;

namespace
{
/** The generated tiny set, loaded in memory mode so whole samples can be measured. */
class GuitarDatabase : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TempRoot::clear();
        folder = TempRoot::get().getChildFile ("Samples");
        ASSERT_EQ (ORVODatabaseGenerator::generate (folder, ORVODatabaseGenerator::tinySet()), juce::String());
        ASSERT_EQ (ORVODatabaseGenerator::generateSines (folder, "T_sines", { 40, 57, 69, 86 }, 1.0), juce::String());
        QNSamplePool::LoadContext memory;
        memory.streaming = false;
        auto* pool = QNSamplePool::getInstance();
        for (auto name : { "ORVOCm", "ORVOBg", "ORVONk", "T_sines" })
            codes.push_back (pool->addDB (QNDBWriter::configFile (folder, name).getFullPathName(), name, 16384, memory));
    }

    static void TearDownTestSuite()
    {
        for (auto name : { "ORVOCm", "ORVOBg", "ORVONk", "T_sines" })
            unloadAll (name);
    }

    /** The first take of a note: the round robin starts afresh, so the result
        does not depend on which tests ran before. */
    static const QNSample* takeSample (const std::string& db, int group, int note, int velocity = 127)
    {
        QNSamplePool::getInstance()->resetCycle();
        int shared = 0;
        QNGroup* found = nullptr;
        return QNSamplePool::getInstance()->findSample (db, group, note, velocity, { 95, 63, 31 }, found, 0, shared, false,
                                                        nullptr, -1);
    }

    static const QNSampleFrames& take (const std::string& db, int group, int note, int velocity = 127)
    {
        static const QNSampleFrames none;
        const auto* s = takeSample (db, group, note, velocity);
        return s == nullptr ? none : s->data;
    }

    /** A take as a held voice plays it for `seconds`: its frames, then its loop again and again,
        falling by the loop's decay from the loop start on. */
    static QNSampleFrames played (const QNSample* s, double seconds)
    {
        static std::vector<std::vector<float>> kept;
        std::vector<float> out;
        if (s != nullptr)
        {
            const auto& info = s->info;
            const auto frames = (int64_t) (seconds * 44100.0);
            const bool loops = info.useLoop != 0 && info.loopEndPos > info.loopStartPos;
            const double step = std::pow (10.0, -info.loopDecayDb / (20.0 * 44100.0));
            double gain = 1.0;
            for (int64_t i = 0, at = 0; i < frames; ++i, ++at)
            {
                if (loops && at >= info.loopEndPos)
                    at = info.loopStartPos;
                if (! loops && at >= (int64_t) s->data.size())
                    break;
                if (loops && i >= info.loopStartPos)
                    gain *= step;
                out.push_back ((float) (s->data[(size_t) at] * gain));
            }
        }
        kept.push_back (std::move (out));
        return QNSampleFrames::ofFloats (kept.back().data(), kept.back().size());
    }

    /** Fundamental by autocorrelation with parabolic refinement, over a window after the attack. */
    static double pitchOf (const QNSampleFrames& x, double expected)
    {
        const int start = 4410, length = 8192;
        if ((int) x.size() < start + length + 2000)
            return 0.0;
        const int minLag = (int) (44100.0 / (expected * 1.5)), maxLag = (int) (44100.0 / (expected / 1.5));
        std::vector<double> r ((size_t) maxLag + 2, 0.0);
        for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
            for (int i = 0; i < length; ++i)
                r[(size_t) lag] += (double) x[(size_t) (start + i)] * x[(size_t) (start + i + lag)];
        int best = minLag;
        for (int lag = minLag; lag <= maxLag; ++lag)
            if (r[(size_t) lag] > r[(size_t) best])
                best = lag;
        const double a = r[(size_t) best - 1], b = r[(size_t) best], c = r[(size_t) best + 1];
        const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
        return 44100.0 / ((double) best + shift);
    }

    static double cents (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

    /** Time in seconds until the level (50 ms RMS) falls 30 dB below its loudest. */
    static double decayTime (const QNSampleFrames& x)
    {
        const int window = 2205;
        std::vector<double> rms;
        for (size_t i = 0; i + window <= x.size(); i += window)
        {
            double e = 0.0;
            for (int k = 0; k < window; ++k)
                e += (double) x[i + (size_t) k] * x[i + (size_t) k];
            rms.push_back (std::sqrt (e / window));
        }
        const double peak = *std::max_element (rms.begin(), rms.end());
        for (size_t i = 0; i < rms.size(); ++i)
            if (rms[i] < peak * 0.0316 && i > 0)
                return (double) i * window / 44100.0;
        return (double) x.size() / 44100.0;
    }

    /** Spectral centroid in Hz of the 8192 frames from `from`. */
    static double centroid (const QNSampleFrames& x, size_t from = 0)
    {
        constexpr int order = 13, size = 1 << order;
        juce::dsp::FFT fft (order);
        std::vector<float> buffer (2 * size, 0.0f);
        for (int i = 0; i < size && from + (size_t) i < x.size(); ++i)
            buffer[(size_t) i] = x[from + (size_t) i] * (0.5f - 0.5f * std::cos (2.0f * 3.14159265f * (float) i / size));
        fft.performFrequencyOnlyForwardTransform (buffer.data());
        double weighted = 0.0, total = 0.0;
        for (int k = 1; k < size / 2; ++k)
        {
            weighted += (double) k * 44100.0 / size * buffer[(size_t) k];
            total += buffer[(size_t) k];
        }
        return weighted / total;
    }

    static inline juce::File folder;
    static inline std::vector<int> codes;
};

TEST_F (GuitarDatabase, AllDatabasesLoadAndHoldEveryArticulation)
{
    EXPECT_EQ (codes, (std::vector<int> { 0, 0, 0, 0 }));
    auto* pool = QNSamplePool::getInstance();

    // Every per-string family answers on both included strings at every included fret.
    const int bases[] = { 6, 24, 30, 36, 52, 58, 65, 76, 82, 18 };
    for (auto db : { "ORVOBg", "ORVONk" })
        for (int base : bases)
            for (int string : { 0, 5 })
                for (int fret : { 0, 1 })
                    EXPECT_FALSE (take (db, base - string, ORVODatabaseGenerator::openStrings[string] + fret).empty())
                        << db << " group " << base - string << " fret " << fret;

    // Natural harmonics at the notes the harmonic tables use; noises at note 0 and per fret.
    for (int step : { 0, 7, 12, 16, 19 })
        EXPECT_FALSE (take ("ORVOBg", 12, 40 + step).empty()) << step;
    for (int noise : { 0, 37, 44, 45, 46, 59, 66, 67, 68, 69, 70 })
        EXPECT_FALSE (take ("ORVOBg", noise, 0).empty()) << noise;
    EXPECT_FALSE (take ("ORVONk", 43, 41).empty());

    // Sustain: four velocity layers of five takes (a round robin that starts every pass one take
    // later repeats none within four strikes).
    auto* sustain = pool->getGroupByName ("ORVOBg", "Sustain0");
    ASSERT_NE (sustain, nullptr);
    EXPECT_EQ (sustain->layerCount.at (40), 4);
    EXPECT_EQ (sustain->cycleGroups[0]->samples.size(), 5u);

    // In this short set every family but the slide-out rings for less than it takes to die away:
    // its takes go on in a loop inside the sample, after the pick contact and the ring, that
    // keeps falling.
    const auto o = ORVODatabaseGenerator::tinySet();
    for (auto family : { "Sustain0", "PalmMute5", "HammerOn5", "PullOff0", "SlideUp5", "SlideDown0", "SlideIn0",
                         "SustainAccent0", "Harmonic5", "HarmonicAccent0" })
    {
        auto* g = pool->getGroupByName ("ORVONk", family);
        ASSERT_NE (g, nullptr) << family;
        const juce::String name (family);
        const int takes = name.startsWith ("Sustain0") ? o.sustainTakes
                        : name.startsWith ("PalmMute") ? o.muteTakes
                        : name.startsWith ("SustainAccent") || name.startsWith ("Harmonic") ? o.accentTakes
                                                                                              : o.loopTakes;
        for (auto& c : g->cycleGroups)
        {
            ASSERT_EQ ((int) c->samples.size(), takes) << family;
            for (auto& s : c->samples)
            {
                EXPECT_EQ (s->info.useLoop, 2) << family;
                EXPECT_GT (s->info.loopStartPos, 4410) << family;
                EXPECT_GT (s->info.loopEndPos, s->info.loopStartPos + 2000) << family;
                EXPECT_EQ (s->info.loopEndPos, (int64_t) s->file.frames) << family;
                EXPECT_GT (s->info.loopDecayDb, 1.0f) << family;
            }
        }
    }
    EXPECT_EQ (pool->getGroupByName ("ORVOBg", "SlideOut0")->cycleGroups[0]->samples[0]->info.useLoop, 0);

    // The attack-offset file names existing takes.
    EXPECT_GT (QNAttackOffsetFile::apply (*pool, "ORVOBg", folder.getFullPathName()), 0);
    int note = 40, layer = 0;
    EXPECT_GT (pool->getSample ("ORVOBg", "Sustain0", note, layer, 0)->info.attackOffset, 0);
}

TEST_F (GuitarDatabase, SamplesSoundAtTheirRootNote)
{
    for (int note : { 40, 57, 69, 86 })
    {
        const double f = ORVODatabaseGenerator::noteFrequency (note);
        EXPECT_NEAR (cents (sineFrequency (take ("T_sines", 82, note), 44100.0), f), 0.0, 0.05) << note;
    }
    for (auto db : { "ORVOBg", "ORVONk" })
        for (int note : { 40, 41, 64, 65 })
        {
            const double f = ORVODatabaseGenerator::noteFrequency (note);
            EXPECT_NEAR (cents (pitchOf (take (db, note < 60 ? 82 : 77, note), f), f), 0.0, 10.0) << db << " " << note;
        }
    // A natural harmonic at the open string's root sounds an octave up.
    const double octave = ORVODatabaseGenerator::noteFrequency (52);
    EXPECT_NEAR (cents (pitchOf (take ("ORVOBg", 12, 40), octave), octave), 0.0, 15.0);
}

TEST_F (GuitarDatabase, PalmMuteDecaysFastAndTheBridgeIsBrighter)
{
    for (int note : { 40, 64 })
    {
        const int group = note == 40 ? 0 : 5;
        const double sustain = decayTime (played (takeSample ("ORVOBg", 82 - group, note), 10.0));
        const double muted = decayTime (played (takeSample ("ORVOBg", 24 - group, note), 10.0));
        EXPECT_LT (muted * 2.0, sustain) << note << ": " << muted << " vs " << sustain;

        // The strings, past the pick's noise and the longitudinal ring (which both pickups hear
        // alike, a broad band that would weigh on a centroid): 60 ms after the release.
        const double bridge = centroid (take ("ORVOBg", 82 - group, note), 4851);
        const double neck = centroid (take ("ORVONk", 82 - group, note), 4851);
        EXPECT_GT (bridge, neck * 1.3) << note << ": " << bridge << " vs " << neck;
    }

    // Louder layers are louder (the engine scales by velocity as well, so a layer adds little:
    // about a decibel) and brighter, step by step; the takes of a note differ, but only as one
    // player's strokes do. The level is the string's energy over the 100 ms from 20 ms after the
    // release (past the pick's noise): the takes start at phases of their own, so their peaks
    // differ more than their strokes.
    auto* g = QNSamplePool::getInstance()->getGroupByName ("ORVOBg", "Sustain0");
    auto rms = [] (const QNSampleFrames& x)
    {
        double e = 0.0;
        for (size_t i = 3087; i < 3087 + 4410 && i < x.size(); ++i)
            e += (double) x[i] * x[i];
        return std::sqrt (e / 4410.0);
    };
    ASSERT_EQ (g->cycleGroups[0]->noteRangeL, 40);
    for (int layer = 0; layer < 3; ++layer)
    {
        const auto& louder = g->cycleGroups[(size_t) layer]->samples[0]->data;
        const auto& softer = g->cycleGroups[(size_t) layer + 1]->samples[0]->data;
        EXPECT_GT (rms (louder), rms (softer) * 1.05) << layer;
        EXPECT_GT (centroid (louder, 4851), centroid (softer, 4851) * 1.03) << layer;
    }
    const auto& takes = g->cycleGroups[0]->samples;
    for (size_t t = 1; t < takes.size(); ++t)
    {
        EXPECT_NE (takes[0]->data, takes[t]->data) << t;
        EXPECT_NEAR (centroid (takes[t]->data, 4851) / centroid (takes[0]->data, 4851), 1.0, 0.1) << t;
        EXPECT_NEAR (rms (takes[t]->data) / rms (takes[0]->data), 1.0, 0.15) << t;
    }
}

TEST_F (GuitarDatabase, PickedTakesHoldThePickContactAndLegatoTakesTheirLead)
{
    // The engine skips the first 35 ms (start time) of picked takes and 40 ms of hammer-ons
    // and pull-offs: the string must not sound before then, and must sound soon after.
    auto peakIn = [] (const QNSampleFrames& x, double from, double to)
    {
        float p = 0.0f;
        for (auto i = (size_t) (from * 44100.0); i < std::min (x.size(), (size_t) (to * 44100.0)); ++i)
            p = std::max (p, std::abs (x[i]));
        return (double) p;
    };
    struct Case
    {
        int group, note;
        double quietUntil;
    };
    for (auto c : { Case { 82, 40, 0.045 }, Case { 77, 64, 0.045 }, Case { 24, 40, 0.045 }, Case { 12, 40, 0.045 },
                    Case { 36, 41, 0.045 }, Case { 6, 41, 0.039 }, Case { 30, 41, 0.039 } })
    {
        const auto& x = take ("ORVOBg", c.group, c.note, 100);
        ASSERT_FALSE (x.empty()) << c.group;
        const double all = peakIn (x, 0.0, 10.0);
        EXPECT_LT (peakIn (x, 0.0, c.quietUntil), all * 0.03) << "group " << c.group;
        EXPECT_GT (peakIn (x, c.quietUntil, c.quietUntil + 0.03), all * 0.5) << "group " << c.group;
    }
}

TEST_F (GuitarDatabase, LegatoNotesContinueTheRingingNoteAtItsLevelAndPitch)
{
    // Hammer-ons, pull-offs, legato slides and slide-outs take over from a note picked a
    // little earlier: with the engine's 3 dB lift (pull-offs have none) they sound at about
    // the level the picked note has 0.4 s after its stroke, not as a new attack.
    // The level of a group's takes at a note (the loud layer), their energy averaged: the takes
    // are performances of their own, a decibel or so apart.
    auto rmsDb = [] (const std::string& group, int note, double from, double length)
    {
        double e = 0.0, n = 0.0;
        for (auto& c : QNSamplePool::getInstance()->getGroupByName ("ORVOBg", group)->cycleGroups)
            if (c->noteRangeL == note && c->velLayer == 0)
                for (auto& take : c->samples)
                {
                    const auto& x = take->data;
                    const auto a = (size_t) (from * 44100.0), frames = (size_t) (length * 44100.0);
                    for (size_t i = a; i < std::min (x.size(), a + frames); ++i)
                        e += (double) x[i] * x[i];
                    n += (double) frames;
                }
        return 10.0 * std::log10 (e / std::max (n, 1.0) + 1.0e-30);
    };
    struct Case
    {
        const char* family;
        double from, lift;
    };
    for (int note : { 41, 65 })
    {
        const int s = note < 60 ? 0 : 5;
        const double held = rmsDb ("Sustain" + std::to_string (s), note, 0.05 + 0.4, 0.05);
        for (auto c : { Case { "HammerOn", 0.045, 3.0 }, Case { "PullOff", 0.045, 0.0 }, Case { "SlideUp", 0.005, 3.0 },
                        Case { "SlideDown", 0.005, 3.0 }, Case { "SlideOut", 0.005, 3.0 } })
        {
            // The finger of a hammer-on or pull-off adds a little; nothing comes in 3 dB louder or dips.
            const double change = rmsDb (c.family + std::to_string (s), note, c.from, 0.05) + c.lift - held;
            EXPECT_GT (change, -2.5) << c.family << " note " << note;
            EXPECT_LT (change, 3.0) << c.family << " note " << note;
        }
    }

    // A legato slide glides in from the fret before and ends on its note.
    auto pitchIn = [] (const QNSampleFrames& x, double from, double length, double expected)
    {
        const auto a = (size_t) (from * 44100.0), n = (size_t) (length * 44100.0);
        const int minLag = (int) (44100.0 / (expected * 1.2)), maxLag = (int) (44100.0 / (expected / 1.2));
        auto r = [&] (int lag)
        {
            double c = 0.0;
            for (size_t i = a; i < a + n && i + (size_t) lag < x.size(); ++i)
                c += (double) x[i] * x[i + (size_t) lag];
            return c;
        };
        int best = minLag;
        for (int lag = minLag; lag <= maxLag; ++lag)
            if (r (lag) > r (best))
                best = lag;
        const double p = r (best - 1), q = r (best), u = r (best + 1);
        return 44100.0 / ((double) best + 0.5 * (p - u) / (p - 2.0 * q + u));
    };
    const double target = ORVODatabaseGenerator::noteFrequency (65);
    const auto& up = take ("ORVOBg", 76 - 5, 65, 100);
    const double early = cents (pitchIn (up, 0.0, 0.015, target), target);
    EXPECT_LT (early, -50.0);
    EXPECT_GT (early, -130.0);
    EXPECT_NEAR (cents (pitchIn (up, 0.1, 0.1, target), target), 0.0, 10.0);

    // Every slide-out has four takes, no two alike.
    auto* g = QNSamplePool::getInstance()->getGroupByName ("ORVOBg", "SlideOut0");
    ASSERT_NE (g, nullptr);
    const auto& takes = g->cycleGroups[0]->samples;
    ASSERT_EQ (takes.size(), 4u);
    for (size_t a = 0; a < takes.size(); ++a)
        for (size_t b = a + 1; b < takes.size(); ++b)
            EXPECT_NE (takes[a]->data, takes[b]->data) << a << " " << b;
}
} // namespace
