#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

// How strong one frequency is in a stretch of audio.

namespace toneamplitude
{
/** Amplitude of the component at hz in x[from .. from + n): one bin of a
    Fourier sum over a rectangular window (n a whole number of periods is best). */
inline double amplitudeAt (const std::vector<float>& x, size_t from, size_t n, double hz, double rate)
{
    double c = 0.0, s = 0.0;
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
    for (size_t i = 0; i < n; ++i)
    {
        c += x[from + i] * std::cos (w * (double) i);
        s += x[from + i] * std::sin (w * (double) i);
    }
    return 2.0 * std::sqrt (c * c + s * s) / (double) n;
}

/** Amplitude of the sinusoid at hz in frames [from, to) (Hann-windowed
    Goertzel filter); 0 for fewer than two frames. */
inline double hannAmplitudeAt (const std::vector<float>& x, double rate, double hz, size_t from, size_t to)
{
    to = std::min (to, x.size());
    if (to <= from + 1)
        return 0.0;
    const double n = (double) (to - from), w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
    const double coeff = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0, windowSum = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) (i - from) / (n - 1.0));
        const double s0 = (double) x[i] * hann + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
        windowSum += hann;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2.0 * std::sqrt (std::max (0.0, power)) / windowSum;
}
} // namespace toneamplitude
