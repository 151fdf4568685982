/*
 * Runs element-wise arithmetic on float buffers owned by the caller. The forwarding functions test
 * the count first, so an empty or negative one leaves the destination untouched, while the
 * searches for extremes return a neutral value instead.
 */
#include "QNVectorOps.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <limits>

void QNVectorOps::copy (float* dst, const float* src, int n) noexcept
{
    // Only identical pointers are skipped, as copying a buffer onto itself changes nothing; a
    // partial overlap is not detected.
    if (n > 0 && dst != src)
        juce::FloatVectorOperations::copy (dst, src, n);
}

void QNVectorOps::clear (float* dst, int n) noexcept
{
    if (n > 0)
        juce::FloatVectorOperations::clear (dst, n);
}

void QNVectorOps::fill (float* dst, float value, int n) noexcept
{
    if (n > 0)
        juce::FloatVectorOperations::fill (dst, value, n);
}

void QNVectorOps::multiply (float* dst, float gain, int n) noexcept
{
    if (n > 0)
        juce::FloatVectorOperations::multiply (dst, gain, n);
}

void QNVectorOps::multiply (float* dst, const float* src, float gain, int n) noexcept
{
    if (n > 0)
        juce::FloatVectorOperations::multiply (dst, src, gain, n);
}

void QNVectorOps::multiply (float* dst, const float* a, const float* b, int n) noexcept
{
    if (n > 0)
        juce::FloatVectorOperations::multiply (dst, a, b, n);
}

void QNVectorOps::add (float* dst, const float* src, int n) noexcept
{
    if (n > 0)
        juce::FloatVectorOperations::add (dst, src, n);
}

void QNVectorOps::add (float* dst, float value, int n) noexcept
{
    if (n > 0)
        juce::FloatVectorOperations::add (dst, value, n);
}

void QNVectorOps::multiplyAdd (float* dst, const float* a, const float* b, const float* c, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = a[i] * b[i] + c[i];
}

void QNVectorOps::crossFade (float* out, const float* in, const float* fadeIn, const float* fadeOut, int n) noexcept
{
    // out[i] is read before it is overwritten, which lets the mix run in place: in 1, out 0.5 and
    // fades 0.25 and 0.75 give 0.25 + 0.375 = 0.625.
    for (int i = 0; i < n; ++i)
        out[i] = in[i] * fadeIn[i] + out[i] * fadeOut[i];
}

float QNVectorOps::maxValue (const float* src, int n) noexcept
{
    // Minus infinity lets an empty piece be folded into a running maximum without changing it.
    if (n <= 0)
        return -std::numeric_limits<float>::infinity();
    return juce::FloatVectorOperations::findMaximum (src, n);
}

float QNVectorOps::minValue (const float* src, int n) noexcept
{
    if (n <= 0)
        return std::numeric_limits<float>::infinity();
    return juce::FloatVectorOperations::findMinimum (src, n);
}

float QNVectorOps::maxMagnitude (const float* src, int n) noexcept
{
    if (n <= 0)
        return 0.0f;
    // The largest magnitude sits at one of the two extremes: samples -0.8 and 0.3 give 0.8.
    const auto range = juce::FloatVectorOperations::findMinAndMax (src, n);
    return std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
}
