#include "TarelModel.h"
#include "QNFastMath.h"

#include <algorithm>
#include <cmath>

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

float TarelModel::shape (float x) noexcept
{
    return tarelShape4 (QNFastMath::splat (x))[0];
}

void TarelModel::processChannel (int n, float* x, float gain) noexcept
{
    namespace fm = QNFastMath;
    int i = 0;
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
