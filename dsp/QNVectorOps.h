#pragma once

#include <cmath>

/** The small vector layer of the signal chain: the handful of whole-buffer
    operations that the blocks use (copies, scaling, multiply-and-add,
    crossfades, extremes), over juce::FloatVectorOperations where it has the
    operation and plain loops elsewhere. Results equal what a per-sample
    loop gives, to float rounding.

    Also holds the level conventions of the chain (dB <-> gain).

    Threading: pure functions on caller-owned memory; safe on any thread,
    never allocate. */
struct QNVectorOps
{
    /** dst[i] = src[i]. */
    static void copy (float* dst, const float* src, int n) noexcept;
    /** dst[i] = 0. */
    static void clear (float* dst, int n) noexcept;
    /** dst[i] = value. */
    static void fill (float* dst, float value, int n) noexcept;
    /** dst[i] *= gain. */
    static void multiply (float* dst, float gain, int n) noexcept;
    /** dst[i] = src[i] * gain. */
    static void multiply (float* dst, const float* src, float gain, int n) noexcept;
    /** dst[i] = a[i] * b[i]. */
    static void multiply (float* dst, const float* a, const float* b, int n) noexcept;
    /** dst[i] += src[i]. */
    static void add (float* dst, const float* src, int n) noexcept;
    /** dst[i] += value. */
    static void add (float* dst, float value, int n) noexcept;
    /** dst[i] = a[i] * b[i] + c[i]. */
    static void multiplyAdd (float* dst, const float* a, const float* b, const float* c, int n) noexcept;
    /** Crossfade in place: out[i] = in[i] * fadeIn[i] + out[i] * fadeOut[i]. */
    static void crossFade (float* out, const float* in, const float* fadeIn, const float* fadeOut, int n) noexcept;
    /** Largest value (not magnitude) of the buffer; -infinity when n <= 0. */
    static float maxValue (const float* src, int n) noexcept;
    /** Smallest value of the buffer; +infinity when n <= 0. */
    static float minValue (const float* src, int n) noexcept;
    /** Largest magnitude of the buffer; 0 when n <= 0. */
    static float maxMagnitude (const float* src, int n) noexcept;

    /** Gain of a level in dB: 10^(dB/20) in single precision, exactly 0 at or below -100 dB. */
    static float dbToGain (float db) noexcept
    {
        return db <= -100.0f ? 0.0f : std::pow (10.0f, 0.05f * db);
    }

    /** Level of a gain in dB: 20*log10(gain), bounded below at -100 (also for gains <= 0). */
    static float gainToDb (float gain) noexcept
    {
        if (! (gain > 0.0f))
            return -100.0f;
        const float db = 20.0f * std::log10 (gain);
        return db > -100.0f ? db : -100.0f;
    }
};
