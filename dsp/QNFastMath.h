#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

/** Logarithms and powers of two for the per-sample work of the clippers.
    log2 splits off the exponent and evaluates the rest with the atanh series
    on a mantissa in [sqrt(1/2), sqrt(2)) (below 1e-10 in double and 1e-6 in float, and
    exactly 0 for 1); exp2 scales a degree-7 polynomial of the fraction
    (relative error below 2e-7). Inputs must be finite; log2 wants x > 0.

    Threading: pure functions. */
namespace QNFastMath
{
    inline double log2 (double x) noexcept
    {
        int exponent = 0;
        double m = std::frexp (x, &exponent); // x = m * 2^exponent, m in [0.5, 1)
        m *= 2.0;
        --exponent;
        if (m > 1.4142135623730951)
        {
            m *= 0.5;
            ++exponent;
        }
        const double t = (m - 1.0) / (m + 1.0), t2 = t * t;
        const double series = t * (2.0 + t2 * (2.0 / 3.0 + t2 * (2.0 / 5.0 + t2 * (2.0 / 7.0 + t2 * (2.0 / 9.0 + t2 * (2.0 / 11.0))))));
        return (double) exponent + series * 1.4426950408889634;
    }

    inline float log2 (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        int exponent = (int) ((bits >> 23) & 0xffu) - 127;
        if (exponent == -127) // subnormal: rare, take the slow path
            return (float) log2 ((double) x);
        bits = (bits & 0x007fffffu) | 0x3f800000u;
        float m;
        std::memcpy (&m, &bits, sizeof m);
        if (m > 1.41421356f)
        {
            m *= 0.5f;
            ++exponent;
        }
        const float t = (m - 1.0f) / (m + 1.0f), t2 = t * t;
        const float series = t * (2.0f + t2 * (2.0f / 3.0f + t2 * (2.0f / 5.0f + t2 * (2.0f / 7.0f))));
        return (float) exponent + series * 1.44269504f;
    }

    inline float exp2 (float y) noexcept
    {
        if (y < -126.0f)
            return 0.0f;
        if (y > 127.0f)
            y = 127.0f;
        const float whole = std::floor (y);
        const float f = (y - whole) * 0.693147181f;
        const float p = 1.0f + f * (1.0f + f * (0.5f + f * (1.0f / 6.0f + f * (1.0f / 24.0f + f * (1.0f / 120.0f
                        + f * (1.0f / 720.0f + f * (1.0f / 5040.0f)))))));
        const std::uint32_t bits = (std::uint32_t) ((int) whole + 127) << 23;
        float scale;
        std::memcpy (&scale, &bits, sizeof scale);
        return p * scale;
    }

    /** 20 log10 (x) for x > 0. */
    inline float decibels (float x) noexcept { return 6.02059991f * log2 (x); }
    inline double decibels (double x) noexcept { return 6.020599913279624 * log2 (x); }
} // namespace QNFastMath
