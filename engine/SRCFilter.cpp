/*
 * Three second-order sections in series form the low-pass, each with its own state per channel.
 * Coefficients are fixed in the constructor, so processing only advances the state.
 */
#include "SRCFilter.h"

#include <cmath>

SRCFilter::SRCFilter (double sampleRate, double cutoff)
{
    // Butterworth order 6: the pole pairs' quality factors 1 / (2 sin((2k + 1) pi / 12)).
    const double w0 = 2.0 * 3.14159265358979323846 * cutoff / sampleRate;
    const double cw = std::cos (w0), sw = std::sin (w0);
    for (int k = 0; k < 3; ++k)
    {
        // The three factors are about 1.93, 0.71 and 0.52; together they give the flat passband
        // that no single section has.
        const double q = 1.0 / (2.0 * std::sin ((2.0 * k + 1.0) * 3.14159265358979323846 / 12.0));
        const double alpha = sw / (2.0 * q);
        // Dividing every coefficient by a0 spares the per-sample recursion a division.
        const double a0 = 1.0 + alpha;
        auto& s = sections[(size_t) k];
        s.b0 = (1.0 - cw) / 2.0 / a0;
        s.b1 = (1.0 - cw) / a0;
        s.b2 = s.b0;
        s.a1 = -2.0 * cw / a0;
        s.a2 = (1.0 - alpha) / a0;
    }
}

float SRCFilter::processSample (int c, float x) noexcept
{
    double v = x;
    for (auto& s : sections)
    {
        const double w = v - s.a1 * s.w1[c] - s.a2 * s.w2[c];
        v = s.b0 * w + s.b1 * s.w1[c] + s.b2 * s.w2[c];
        // w2 must take the old w1 before w1 is overwritten.
        s.w2[c] = s.w1[c];
        s.w1[c] = w;
    }
    return (float) v;
}

void SRCFilter::process (int numSamples, float* samples)
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = processSample (0, samples[i]);
}

void SRCFilter::process (int numSamples, float* const* channels)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            channels[c][i] = processSample (c, channels[c][i]);
}
