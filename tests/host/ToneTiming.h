#pragma once

#include "support/SineFrequency.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

// When and how loud the pure tones of a 48 kHz render sound, measured over a
// short window (the tab tests' sine instrument plays one tone a string).

namespace tonetiming
{
/** Equal-tempered frequency of a MIDI note (A4 = 440 Hz). */
inline double frequencyOf (int note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

/** The frequency of a pure tone from its zero crossings between two times (seconds). */
inline double measuredFrequency (const std::vector<float>& x, double from, double to)
{
    const double rate = 48000.0;
    return sineFrequency (x, rate, (size_t) (from * rate) + 1, (size_t) (to * rate));
}

/** Magnitude of one frequency in the `length` frames that end at frame `end`
    (Goertzel, rectangular window); 0 where the window leaves x. */
inline double levelOverFrames (const std::vector<float>& x, double rate, double frequency, size_t end, size_t length)
{
    if (end < length || end > x.size() || length == 0)
        return 0.0;
    const double w = 2.0 * juce::MathConstants<double>::pi * frequency / rate;
    const double c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = end - length; i < end; ++i)
    {
        const double s0 = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt (std::max (0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / (double) length;
}

/** Magnitude of one frequency in the `window` seconds that end at `end`
    seconds of a 48 kHz render (Goertzel, rectangular window); 0 where the
    window leaves x. */
inline double toneLevel (const std::vector<float>& x, double frequency, double end, double window)
{
    const double rate = 48000.0;
    return levelOverFrames (x, rate, frequency, (size_t) std::max (0.0, end * rate), (size_t) (window * rate));
}

/** When a tone starts near `expected` seconds: its level over `window`
    crosses half way to its peak (less the half window it needs to get
    there); -1 when none. */
inline double toneOnset (const std::vector<float>& x, double frequency, double expected, double window)
{
    double peak = 0.0;
    const double before = toneLevel (x, frequency, expected - 0.06, window);
    for (double t = expected - 0.05; t < expected + 0.15; t += 0.001)
        peak = std::max (peak, toneLevel (x, frequency, t, window));
    if (peak < 0.01)
        return -1.0;
    const double half = before + 0.5 * (peak - before);
    for (double t = expected - 0.05; t < expected + 0.15; t += 0.0005)
        if (toneLevel (x, frequency, t, window) >= half)
            return t - 0.5 * window;
    return -1.0;
}
} // namespace tonetiming
