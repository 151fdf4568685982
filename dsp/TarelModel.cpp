#include "TarelModel.h"
#include "QNFastMath.h"
#include "QNCpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

float TarelModel::driveGainFor (float d) noexcept
{
    return (float) (std::pow (1.035395, 150.0 * (double) d) * 0.988592);
}

void TarelModel::setDist (float d)
{
    if (std::isnan (d))
        return;
    d = std::clamp (d, -10.0f, 10.0f);
    driveAmount.store (d, std::memory_order_relaxed);
    driveGain.store (driveGainFor (d), std::memory_order_relaxed);
}

void TarelModel::setDrive (float amount, float gain) noexcept
{
    driveAmount.store (amount, std::memory_order_relaxed);
    driveGain.store (gain, std::memory_order_relaxed);
}

namespace
{
/** The input held and the curve applied to four samples: NaN reads as 0,
    the input is held within +-1e15 (past it the curve has long saturated,
    and the power stays inside float range), then y = x / (1 + |x|^2.505)^0.40096232
    through log2 and exp2, held within +-0.9999. */
QNFastMath::Float4 tarelShape4 (QNFastMath::Float4 x) noexcept
{
    namespace fm = QNFastMath;
    x = fm::select (x != x, fm::splat (0.0f), x);
    x = fm::select (x > fm::splat (1.0e15f), fm::splat (1.0e15f), x);
    x = fm::select (x < fm::splat (-1.0e15f), fm::splat (-1.0e15f), x);
    const fm::Float4 a = fm::abs (x);
    const fm::Float4 u = fm::select (a > fm::splat (0.0f), fm::exp2 (2.505f * fm::log2Accurate (a)), fm::splat (0.0f));
    fm::Float4 y = x * fm::exp2 (-0.40096232f * fm::log2Accurate (1.0f + u));
    y = fm::select (y > fm::splat (0.9999f), fm::splat (0.9999f), y);
    return fm::select (y < fm::splat (-0.9999f), fm::splat (-0.9999f), y);
}
} // namespace

// The same curve eight samples at a time, for processors with AVX2: every
// step below is the operation tarelShape4 and QNFastMath's log2Accurate and
// exp2 do, in the same order and without fused multiply-adds, so each lane
// gives exactly the four-lane result.
#pragma GCC push_options
#pragma GCC target ("avx2")
namespace
{
typedef float Lanes8 __attribute__ ((vector_size (32)));
typedef std::int32_t Ints8 __attribute__ ((vector_size (32)));

// The builtin rather than std::bit_cast, whose instance would be a function
// built without AVX returning an eight-lane vector.
inline Lanes8 floats8 (Ints8 b) noexcept { return __builtin_bit_cast (Lanes8, b); }

inline Ints8 bits8 (Lanes8 v) noexcept { return __builtin_bit_cast (Ints8, v); }

inline Lanes8 select8 (Ints8 mask, Lanes8 a, Lanes8 b) noexcept
{
    return floats8 ((bits8 (a) & mask) | (bits8 (b) & ~mask));
}

inline Lanes8 all8 (float v) noexcept { return Lanes8 {} + v; }

inline Lanes8 log2Accurate8 (Lanes8 x) noexcept
{
    const Ints8 bits = bits8 (x);
    Ints8 e = ((bits >> 23) & 0xff) - 127;
    Lanes8 m = floats8 ((bits & 0x007fffff) | 0x3f800000);
    const Ints8 above = m > all8 (1.41421356f);
    m = select8 (above, m * all8 (0.5f), m);
    e -= above;
    const Lanes8 exponent = __builtin_convertvector (e, Lanes8);
    const Lanes8 t = (m - all8 (1.0f)) / (m + all8 (1.0f)), t2 = t * t;
    const Lanes8 series = t * (2.0f + t2 * (2.0f / 3.0f + t2 * (2.0f / 5.0f + t2 * (2.0f / 7.0f + t2 * (2.0f / 9.0f)))));
    return exponent + series * 1.44269504f;
}

inline Lanes8 exp2Of8 (Lanes8 y) noexcept
{
    const Ints8 tooSmall = y < all8 (-126.0f);
    Lanes8 c = select8 (tooSmall, all8 (-126.0f), y);
    c = select8 (c > all8 (127.0f), all8 (127.0f), c);
    const Lanes8 magic = all8 (12582912.0f);
    const Lanes8 whole = (c + magic) - magic;
    const Lanes8 f = (c - whole) * 0.693147181f;
    const Lanes8 p = 1.0f + f * (1.0f + f * (0.5f + f * (1.0f / 6.0f + f * (1.0f / 24.0f + f * (1.0f / 120.0f
                     + f * (1.0f / 720.0f + f * (1.0f / 5040.0f)))))));
    const Lanes8 scale = floats8 ((__builtin_convertvector (whole, Ints8) + 127) << 23);
    return select8 (tooSmall, all8 (0.0f), p * scale);
}

inline Lanes8 tarelShape8 (Lanes8 x) noexcept
{
    x = select8 (x != x, all8 (0.0f), x);
    x = select8 (x > all8 (1.0e15f), all8 (1.0e15f), x);
    x = select8 (x < all8 (-1.0e15f), all8 (-1.0e15f), x);
    const Lanes8 a = floats8 (bits8 (x) & 0x7fffffff);
    const Lanes8 u = select8 (a > all8 (0.0f), exp2Of8 (2.505f * log2Accurate8 (a)), all8 (0.0f));
    Lanes8 y = x * exp2Of8 (-0.40096232f * log2Accurate8 (1.0f + u));
    y = select8 (y > all8 (0.9999f), all8 (0.9999f), y);
    return select8 (y < all8 (-0.9999f), all8 (-0.9999f), y);
}

/** Gain then curve over the whole groups of eight samples; returns how many it did. */
int shapeGroupsOf8 (int n, float* x, float gain) noexcept
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        Lanes8 v;
        std::memcpy (&v, x + i, sizeof v);
        v = tarelShape8 (v * gain);
        std::memcpy (x + i, &v, sizeof v);
    }
    return i;
}
} // namespace
#pragma GCC pop_options

float TarelModel::shape (float x) noexcept
{
    return tarelShape4 (QNFastMath::splat (x))[0];
}

void TarelModel::useCurveTable()
{
    curveTable = &TarelCurveTable::get();
}

void TarelModel::processChannel (int n, float* x, float gain) const noexcept
{
    namespace fm = QNFastMath;
    if (curveTable != nullptr)
        return curveTable->apply (x, n, gain);
    int i = QNCpuFeatures::hasAvx2() ? shapeGroupsOf8 (n, x, gain) : 0;
    for (; i + 4 <= n; i += 4)
        fm::store4 (x + i, tarelShape4 (fm::load4 (x + i) * gain));
    if (i == n)
        return;
    float tail[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    for (int k = i; k < n; ++k)
        tail[k - i] = x[k];
    fm::store4 (tail, tarelShape4 (fm::load4 (tail) * gain));
    for (int k = i; k < n; ++k)
        x[k] = tail[k - i];
}

void TarelModel::process (int n, float* samples)
{
    processChannel (n, samples, driveGain.load (std::memory_order_relaxed));
}

void TarelModel::process (int n, float* const* channels)
{
    const float g = driveGain.load (std::memory_order_relaxed);
    processChannel (n, channels[0], g);
    processChannel (n, channels[1], g);
}
