#include <gtest/gtest.h>

#include "QNDBWriter.h"
#include "QNPackedWavFile.h"
#include "ORVOSoundFigures.h"
#include "QNPluckedString.h"
#include "TempRoot.h"

#include <cmath>

namespace
{
constexpr double stringRate = 44100.0;
constexpr double stringPi = 3.14159265358979323846;

/** Amplitude of frequency hz over [from, from + length) frames (Hann-windowed Goertzel). */
double stringToneLevel (const std::vector<float>& x, double hz, size_t from, size_t length)
{
    double re = 0.0, im = 0.0, weights = 0.0;
    for (size_t i = 0; i < length && from + i < x.size(); ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * stringPi * (double) i / (double) length);
        re += w * x[from + i] * std::cos (2.0 * stringPi * hz * (double) i / stringRate);
        im += w * x[from + i] * std::sin (2.0 * stringPi * hz * (double) i / stringRate);
        weights += w;
    }
    return 2.0 * std::sqrt (re * re + im * im) / weights;
}

/** The frequency near hz (within `width`) where the level peaks, found by golden-section search. */
double stringPeakFrequency (const std::vector<float>& x, double hz, double width, size_t from, size_t length)
{
    double a = hz - width, b = hz + width;
    for (int i = 0; i < 40; ++i)
    {
        const double c = b - 0.618 * (b - a), d = a + 0.618 * (b - a);
        if (stringToneLevel (x, c, from, length) > stringToneLevel (x, d, from, length))
            b = d;
        else
            a = c;
    }
    return 0.5 * (a + b);
}

QNPluckedString::Params stringE2()
{
    QNPluckedString::Params p;
    p.frequency = 82.40689;
    p.seconds = 2.0;
    p.contactSeconds = 0.05;
    p.inharmonicity = 8.0e-5;
    p.crossShare = 0.0; // one polarisation: clean exponentials to measure
    p.attackCents = 0.0;
    p.fadeOutSeconds = 0.0;
    return p;
}
} // namespace

TEST (PluckedString, PartialsAreStretchedByStiffnessAndDecayByTheirFrequency)
{
    const auto p = stringE2();
    const auto x = QNPluckedString::render (p);
    ASSERT_EQ (x.size(), (size_t) (2.0 * stringRate));

    // Partial frequencies follow n f0 sqrt (1 + B n^2).
    const size_t from = 4410, length = 16384;
    for (int n : { 1, 4, 8, 12 })
    {
        const double expected = n * p.frequency * std::sqrt (1.0 + p.inharmonicity * n * n);
        const double f = stringPeakFrequency (x, expected, 0.5 * p.frequency, from, length);
        EXPECT_NEAR (1200.0 * std::log2 (f / expected), 0.0, 0.5) << "partial " << n;
    }

    // Each partial loses the dB per second of its own frequency.
    for (int n : { 1, 6, 15 })
    {
        const double hz = n * p.frequency * std::sqrt (1.0 + p.inharmonicity * n * n);
        const double early = stringToneLevel (x, hz, 4410, 8192), late = stringToneLevel (x, hz, 4410 + 22050, 8192);
        const double measured = 20.0 * std::log10 (early / late) / 0.5;
        EXPECT_NEAR (measured, QNPluckedString::decayRate (p, hz), 0.15 * QNPluckedString::decayRate (p, hz) + 0.3)
            << "partial " << n;
    }
}

TEST (PluckedString, ContactGlideNodesAndPolarisationsShapeTheNote)
{
    auto p = stringE2();
    const auto plain = QNPluckedString::render (p);
    const auto frame = [] (double seconds) { return (size_t) (seconds * stringRate); };
    float peak = 0.0f, lead = 0.0f;
    for (size_t i = 0; i < plain.size(); ++i)
        (i < frame (p.contactSeconds) ? lead : peak) = std::max (i < frame (p.contactSeconds) ? lead : peak, std::abs (plain[i]));
    EXPECT_NEAR (peak, p.peak, 1.0e-3);
    EXPECT_LT (lead, 0.05f * peak); // the contact is a faint scrape

    // A touched node at the string's middle keeps the even partials only.
    p.harmonic = 2;
    const auto touched = QNPluckedString::render (p);
    EXPECT_LT (stringToneLevel (touched, p.frequency, 4410, 16384), 0.05 * stringToneLevel (touched, 2.0 * p.frequency, 4410, 16384));

    // The attack starts sharp and settles on the pitch.
    p = stringE2();
    p.attackCents = 20.0;
    p.attackGlideSeconds = 0.03;
    const auto glide = QNPluckedString::render (p);
    const double f = p.frequency * std::sqrt (1.0 + p.inharmonicity);
    const double f12 = 12.0 * p.frequency * std::sqrt (1.0 + 144.0 * p.inharmonicity);
    const double early = stringPeakFrequency (glide, f12, 15.0, frame (0.05), 2048);
    const double settled = stringPeakFrequency (glide, f12, 15.0, frame (0.4), 16384);
    EXPECT_GT (1200.0 * std::log2 (early / f12), 5.0);
    EXPECT_NEAR (1200.0 * std::log2 (settled / f12), 0.0, 1.0);

    // Two polarisations beat: the fundamental's level ripples around its decay.
    p = stringE2();
    p.crossShare = 0.35;
    p.crossOffsetHz = 2.0;
    const auto beating = QNPluckedString::render (p);
    double lo = 1e9, hi = -1e9;
    for (double t = 0.1; t < 1.0; t += 0.05)
    {
        const double level = 20.0 * std::log10 (stringToneLevel (beating, f, frame (t), 2048)) + QNPluckedString::decayRate (p, f) * t;
        lo = std::min (lo, level), hi = std::max (hi, level);
    }
    EXPECT_GT (hi - lo, 3.0);
}

TEST (PluckedString, DecayingLoopHoldsItsLevelOnEveryPassForTheVoiceToDecay)
{
    // An A4 with beating polarisations: the loop is made after 0.4 s of ring, then played
    // through the packed reader's wrap three times.
    auto p = stringE2();
    p.frequency = 440.0;
    p.crossShare = 0.35;
    const int crossfade = QNPackedWavFile::crossfadeFrames;
    const auto from = (int64_t) (0.4 * stringRate);
    p.seconds = (double) (from + QNPluckedString::loopFrames (stringRate, crossfade, 0.1)) / stringRate;
    auto x = QNPluckedString::render (p);
    const auto ringing = x;
    const double decay = QNPluckedString::levelDecayAt (p, 0.4 - p.contactSeconds);
    const auto loop = QNPluckedString::makeDecayingLoop (x, stringRate, p.frequency, from, decay, crossfade, 0.1);
    ASSERT_GT (loop.end, loop.start);
    EXPECT_EQ ((int64_t) x.size(), loop.end);
    EXPECT_EQ (loop.start, from + crossfade);
    EXPECT_DOUBLE_EQ (loop.decayDb, decay);
    const double period = stringRate / p.frequency, periods = (double) (loop.end - loop.start) / period;
    EXPECT_GE ((double) (loop.end - loop.start), 0.1 * stringRate);
    EXPECT_NEAR (periods, std::round (periods), 0.05);
    // Before `from` the note is untouched.
    EXPECT_TRUE (std::equal (x.begin(), x.begin() + from, ringing.begin()));

    // Too little audio after `from` makes no loop and changes nothing.
    auto shortCopy = std::vector<float> (ringing.begin(), ringing.begin() + from + 1000);
    const auto before = shortCopy;
    EXPECT_EQ (QNPluckedString::makeDecayingLoop (shortCopy, stringRate, p.frequency, from, decay, crossfade, 0.1).end, 0);
    EXPECT_EQ (shortCopy, before);

    // Through the reader, as 16-bit PCM in a packed file.
    std::vector<uint8_t> bytes = QNDBWriter::makeHeader (1, 2, (uint64_t) x.size());
    for (auto v : x)
    {
        const auto q = (int16_t) std::lround (std::clamp (v, -1.0f, 1.0f) * 32767.0f);
        bytes.push_back ((uint8_t) (q & 0xff));
        bytes.push_back ((uint8_t) ((q >> 8) & 0xff));
    }
    TempRoot::clear();
    const auto path = TempRoot::get().getChildFile ("loop.pack");
    path.replaceWithData (bytes.data(), bytes.size());
    QNPackedWavFile reader;
    ASSERT_TRUE (reader.checkHeader (std::make_shared<QNDBFile> ("db", "loop.pack", path.getFullPathName().toStdString()), 0, 0));
    reader.file->openCounted();
    const auto length = loop.end - loop.start;
    std::vector<float> played ((size_t) (3 * length));
    reader.readFrames (played.data(), (uint64_t) loop.start, played.size(), 2, loop.start, loop.end, true);
    reader.file->closeCounted();

    auto rms = [] (const float* a, int64_t n)
    {
        double e = 0.0;
        for (int64_t i = 0; i < n; ++i)
            e += (double) a[i] * a[i];
        return 10.0 * std::log10 (e / (double) n + 1.0e-30);
    };
    // Every pass at the level the note had where the loop was taken (its decay undone: the voice
    // applies it); every 10 ms across the passes within 1.5 dB of the loop's level.
    const double level = rms (played.data(), length);
    EXPECT_NEAR (level, rms (ringing.data() + from - 441, 882), 1.0);
    for (int64_t a = 0; a + 441 <= (int64_t) played.size(); a += 441)
        EXPECT_NEAR (rms (played.data() + a, 441), level, 1.5) << "at frame " << a;
    // No step at the wraps: the largest change between frames stays that of the loop itself.
    float inside = 0.0f, anywhere = 0.0f;
    for (int64_t i = 1; i < (int64_t) played.size(); ++i)
    {
        const float d = std::abs (played[(size_t) i] - played[(size_t) i - 1]);
        anywhere = std::max (anywhere, d);
        if (i < length - crossfade)
            inside = std::max (inside, d);
    }
    EXPECT_LT (anywhere, 1.2f * inside);
}

TEST (PluckedString, TakesArePerformancesOfTheirOwnAtOneLevelAndSpectrum)
{
    // Two takes of one stroke: the partials start turned by the takes' places in the cycle, the
    // pick's noise and the longitudinal ring differ; the partials' levels do not.
    auto p = stringE2();
    p.crossShare = 0.33;
    p.phaseScatter = 3.14159265358979323846;
    p.phaseSeed = 99;
    p.releaseNoiseLevel = 0.3;
    p.longitudinalHz = 2300.0;
    p.longitudinalLevel = 0.3;
    auto q = p;
    q.phaseCycle = 0.2;
    q.seed = 2;
    const auto a = QNPluckedString::render (p), b = QNPluckedString::render (q);
    const ORVOSoundFigures::Audio x (a, stringRate), y (b, stringRate);
    EXPECT_LT (ORVOSoundFigures::correlation (x, y, 0.05, 0.2, 0.001), 0.9);
    const auto px = ORVOSoundFigures::partials (x, p.frequency, 0.1, 12.0 * p.frequency);
    const auto py = ORVOSoundFigures::partials (y, p.frequency, 0.1, 12.0 * p.frequency);
    ASSERT_GE (px.size(), 10u);
    ASSERT_GE (py.size(), 10u);
    for (size_t n = 0; n < 10; ++n)
        EXPECT_NEAR (ORVOSoundFigures::db (px[n].level), ORVOSoundFigures::db (py[n].level), 1.0) << "partial " << n + 1;

    // The pick's noise and the longitudinal ring keep the first periods from repeating.
    auto plain = p;
    plain.releaseNoiseLevel = plain.longitudinalLevel = 0.0;
    const auto c = QNPluckedString::render (plain);
    const ORVOSoundFigures::Audio z (c, stringRate);
    const auto start = (size_t) (p.contactSeconds * stringRate);
    EXPECT_LT (ORVOSoundFigures::periodCorrelation (x, p.frequency, start), ORVOSoundFigures::periodCorrelation (z, p.frequency, start) - 0.03);
}

TEST (PluckedString, LevelAndItsDecayFollowTheRender)
{
    // What the generator sizes its takes and loops by: the level of the partials' energy after the
    // release and its fall per second, against the rendered note (open and palm-muted; one
    // polarisation, so that no beating lies over the decay).
    for (double palm : { 0.0, 1.0 })
    {
        auto p = stringE2();
        p.palmDamping = palm;
        p.palmStrength = 20.0;
        p.loss = { 2.0, 4.0, 1.5, 5.0, 7 };
        p.seconds = p.contactSeconds + 2.0;
        const auto x = QNPluckedString::render (p);
        const ORVOSoundFigures::Audio a (x, stringRate);
        const auto rmsDb = [&a] (double t) { return ORVOSoundFigures::levels (a, t, 0.1)[0]; };
        const double at = palm > 0.0 ? 0.3 : 1.0, from = p.contactSeconds + 0.05;
        EXPECT_NEAR (rmsDb (p.contactSeconds + at) - rmsDb (from), QNPluckedString::levelAt (p, at + 0.05) - QNPluckedString::levelAt (p, 0.1),
                     1.5)
            << "palm " << palm;
        const double measured = (rmsDb (p.contactSeconds + at - 0.15) - rmsDb (p.contactSeconds + at + 0.05)) / 0.2;
        EXPECT_NEAR (measured, QNPluckedString::levelDecayAt (p, at), 0.25 * measured) << "palm " << palm;
        // Every partial falls: the level falls at every moment.
        for (double t = 0.0; t < 3.0; t += 0.25)
            EXPECT_GT (QNPluckedString::levelDecayAt (p, t), 0.0) << "palm " << palm << " at " << t;
    }
}
