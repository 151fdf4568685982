#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

/** Logarithms and powers of two for the per-sample work of the clippers.
    log2 splits off the exponent and evaluates the rest with the atanh series
    on a mantissa in [sqrt(1/2), sqrt(2)) (below 1e-10 in double and 1e-6 in float, and
    exactly 0 for 1); exp2 scales a degree-7 polynomial of the fraction
    (relative error below 2e-7). Inputs must be finite; log2 wants x > 0.
    The Float4 forms work on four values at once (log2Accurate, exp2 and the
    lane helpers on any vector of floats that names its ints in LaneInts); the
    plain log2 of four floats gives, lane by lane, exactly what log2(float)
    gives.

    Threading: pure functions. */
namespace QNFastMath
{
    inline double log2 (double x) noexcept
    {
        int exponent = 0;
        double m;
        std::uint64_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        const int field = (int) ((bits >> 52) & 0x7ffu);
        if (field != 0 && field != 0x7ff && (bits >> 63) == 0)
        {
            // A positive normal number: the mantissa with a zero exponent is
            // exactly what frexp gives, doubled.
            exponent = field - 1023;
            bits = (bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
            std::memcpy (&m, &bits, sizeof m);
        }
        else
        {
            m = std::frexp (x, &exponent); // x = m * 2^exponent, m in [0.5, 1)
            m *= 2.0;
            --exponent;
        }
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

    //==============================================================================
    /** Four floats in one vector register, and four ints. */
    typedef float Float4 __attribute__ ((vector_size (16)));
    typedef std::int32_t Int4 __attribute__ ((vector_size (16)));

    /** The ints of as many lanes as a vector of floats has: Int4 for Float4. A
        kernel built for a wider instruction set names its own wider pair, so
        that the lane functions below serve it too. */
    template <typename Floats>
    struct LaneInts
    {
    };
    template <>
    struct LaneInts<Float4>
    {
        typedef Int4 type;
    };
    template <typename Floats>
    concept FloatLanes = requires { typename LaneInts<Floats>::type; };
    template <FloatLanes Floats>
    using IntsOf = typename LaneInts<Floats>::type;

    inline Float4 splat (float v) noexcept { return Float4 { v, v, v, v }; }
    inline Float4 load4 (const float* p) noexcept
    {
        Float4 v;
        std::memcpy (&v, p, sizeof v);
        return v;
    }
    inline void store4 (float* p, Float4 v) noexcept { std::memcpy (p, &v, sizeof v); }

    // The lane functions are always inlined: an instance for a wider vector
    // than the code around it is built for runs only inside its wider caller,
    // and no such vector crosses a call.
    template <FloatLanes Floats>
    [[gnu::always_inline]] inline IntsOf<Floats> bitsOf (Floats v) noexcept
    {
        return __builtin_bit_cast (IntsOf<Floats>, v);
    }
    template <FloatLanes Floats>
    [[gnu::always_inline]] inline Floats floatsOf (IntsOf<Floats> b) noexcept
    {
        return __builtin_bit_cast (Floats, b);
    }
    /** Per lane: a where the mask (a comparison's result) is set, else b. */
    template <FloatLanes Floats>
    [[gnu::always_inline]] inline Floats select (IntsOf<Floats> mask, Floats a, Floats b) noexcept
    {
        return floatsOf<Floats> ((bitsOf (a) & mask) | (bitsOf (b) & ~mask));
    }
    template <FloatLanes Floats>
    [[gnu::always_inline]] inline Floats abs (Floats v) noexcept
    {
        return floatsOf<Floats> (bitsOf (v) & 0x7fffffff);
    }

    /** Splits positive floats into exponent and mantissa in [sqrt(1/2), sqrt(2)),
        as log2(float) does, and returns t = (m - 1) / (m + 1). */
    template <FloatLanes Floats>
    [[gnu::always_inline]] inline Floats reduceForLog2 (Floats x, Floats& exponent) noexcept
    {
        typedef IntsOf<Floats> Ints;
        const Ints bits = bitsOf (x);
        Ints e = ((bits >> 23) & 0xff) - 127;
        Floats m = floatsOf<Floats> ((bits & 0x007fffff) | 0x3f800000);
        const Ints above = m > 1.41421356f;
        m = select (above, m * 0.5f, m);
        e -= above; // a set mask is -1
        exponent = __builtin_convertvector (e, Floats);
        return (m - 1.0f) / (m + 1.0f);
    }

    /** log2 of positive normal floats with one more term of the series than
        log2(Float4) (within about an ulp of the exact value). Zero and
        subnormal lanes give some value below -126. */
    template <FloatLanes Floats>
    [[gnu::always_inline]] inline Floats log2Accurate (Floats x) noexcept
    {
        Floats exponent;
        const Floats t = reduceForLog2 (x, exponent), t2 = t * t;
        const Floats series = t * (2.0f + t2 * (2.0f / 3.0f + t2 * (2.0f / 5.0f + t2 * (2.0f / 7.0f + t2 * (2.0f / 9.0f)))));
        return exponent + series * 1.44269504f;
    }

    /** 2^y for floats at most 127: degree-7 series of the fraction around the
        nearest integer (within about two ulps); 0 below -126. */
    template <FloatLanes Floats>
    [[gnu::always_inline]] inline Floats exp2 (Floats y) noexcept
    {
        typedef IntsOf<Floats> Ints;
        const Ints tooSmall = y < -126.0f;
        Floats c = select (tooSmall, Floats {} - 126.0f, y);
        c = select (c > 127.0f, Floats {} + 127.0f, c);
        const float magic = 12582912.0f; // 1.5 x 2^23: adding it rounds to an integer
        const Floats whole = (c + magic) - magic;
        const Floats f = (c - whole) * 0.693147181f;
        const Floats p = 1.0f + f * (1.0f + f * (0.5f + f * (1.0f / 6.0f + f * (1.0f / 24.0f + f * (1.0f / 120.0f
                         + f * (1.0f / 720.0f + f * (1.0f / 5040.0f)))))));
        const Floats scale = floatsOf<Floats> ((__builtin_convertvector (whole, Ints) + 127) << 23);
        return select (tooSmall, Floats {}, p * scale);
    }

    /** log2 of four positive normal floats: lane by lane exactly log2(float)
        for such values. Zero and subnormal lanes give some value below -126. */
    inline Float4 log2 (Float4 x) noexcept
    {
        Float4 exponent;
        const Float4 t = reduceForLog2 (x, exponent), t2 = t * t;
        const Float4 series = t * (2.0f + t2 * (2.0f / 3.0f + t2 * (2.0f / 5.0f + t2 * (2.0f / 7.0f))));
        return exponent + series * 1.44269504f;
    }

    /** 20 log10 (x) for x > 0. */
    inline float decibels (float x) noexcept { return 6.02059991f * log2 (x); }
    inline double decibels (double x) noexcept { return 6.020599913279624 * log2 (x); }
} // namespace QNFastMath
