#include <gtest/gtest.h>

#include "QNPluckedString.h"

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
