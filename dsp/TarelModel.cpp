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
/** The input held and the curve applied to a vector of samples: NaN reads as 0,
    the input is held within +-1e15 (past it the curve has long saturated,
    and the power stays inside float range), then y = x / (1 + |x|^2.505)^0.40096232
    through log2 and exp2, held within +-0.9999. Every width does the same
    operations in the same order, so each lane gives the four-lane result.
    Always inlined: the eight-lane instance runs only inside its AVX2 caller. */
template <typename Floats>
[[gnu::always_inline]] inline Floats tarelShape (Floats x) noexcept
{
    namespace fm = QNFastMath;
    const Floats zero {}, limit = zero + 1.0e15f, top = zero + 0.9999f;
    x = fm::select (x != x, zero, x);
    x = fm::select (x > limit, limit, x);
    x = fm::select (x < -limit, -limit, x);
    const Floats a = fm::abs (x);
    const Floats u = fm::select (a > zero, fm::exp2 (2.505f * fm::log2Accurate (a)), zero);
    Floats y = x * fm::exp2 (-0.40096232f * fm::log2Accurate (1.0f + u));
    y = fm::select (y > top, top, y);
    return fm::select (y < -top, -top, y);
}
} // namespace

// The same curve eight samples at a time, for processors with AVX2 (which
// brings no fused multiply-adds, so every lane rounds as the four-lane form).
#pragma GCC push_options
#pragma GCC target ("avx2")
typedef float TarelLanes8 __attribute__ ((vector_size (32)));
template <>
struct QNFastMath::LaneInts<TarelLanes8>
{
    typedef std::int32_t type __attribute__ ((vector_size (32)));
};

namespace
{
/** Gain then curve over the whole groups of eight samples; returns how many it did. */
int shapeGroupsOf8 (int n, float* x, float gain) noexcept
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        TarelLanes8 v;
        std::memcpy (&v, x + i, sizeof v);
        v = tarelShape (v * gain);
        std::memcpy (x + i, &v, sizeof v);
    }
    return i;
}
} // namespace
#pragma GCC pop_options

float TarelModel::shape (float x) noexcept
{
    return tarelShape (QNFastMath::splat (x))[0];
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
        fm::store4 (x + i, tarelShape (fm::load4 (x + i) * gain));
    if (i == n)
        return;
    float tail[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    for (int k = i; k < n; ++k)
        tail[k - i] = x[k];
    fm::store4 (tail, tarelShape (fm::load4 (tail) * gain));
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
