#include "TarelModel.h"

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

float TarelModel::shape (float x) noexcept
{
    const float a = std::abs (x);
    // |x|^2.505 and (1 + u)^-0.40096232 through log2/exp2.
    const float u = a > 0.0f ? std::exp2 (2.505f * std::log2 (a)) : 0.0f;
    const float y = x * std::exp2 (-0.40096232f * std::log2 (1.0f + u));
    return std::clamp (y, -0.9999f, 0.9999f);
}

void TarelModel::processChannel (int n, float* x, float gain) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        float s = x[i] * gain;
        // Past 1e15 the curve has long saturated; holding the input there keeps
        // the power inside float range (and maps infinities like large values).
        s = std::isnan (s) ? 0.0f : std::clamp (s, -1.0e15f, 1.0e15f);
        x[i] = shape (s);
    }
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
