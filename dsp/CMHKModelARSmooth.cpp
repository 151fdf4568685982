#include "CMHKModelARSmooth.h"

#include <cmath>

CMHKModelARSmooth::CMHKModelARSmooth (float t, float attackMs, float releaseMs, bool withLowPass, float lowPassHz)
    : CMHKModel (0.0f), detector (attackMs, releaseMs), lowPassOn (withLowPass)
{
    threshold.setCurrentAndTargetValue (1.0f);
    threshold.setRampLength (8820);
    setThreshold (t);
    if (lowPassOn)
    {
        lowPassFrequency = lowPassHz;
        lowPass.createLPF (44100.0f, lowPassHz, 1.0f, 2);
    }
}

void CMHKModelARSmooth::setSampleRate (float rate)
{
    CMHKModel::setSampleRate (rate);
    if (lowPassOn)
    {
        lowPass.setSampleRate (rate);
        lowPass.reset();
    }
    detector.setSampleRate (rate);
}

void CMHKModelARSmooth::reset()
{
    AmpProcessor::reset();
    if (lowPassOn)
        lowPass.reset();
    envelope[0] = envelope[1] = 0.0;
}

namespace
{
    inline float limitSample (float x, double g, double& e, double a, double r) noexcept
    {
        const double m = std::abs ((double) x);
        e = m > e ? e * (1.0 - a) + m * a : e * (1.0 - r);
        return e > g ? (float) ((double) x * (g / e)) : x;
    }
} // namespace

void CMHKModelARSmooth::process (int n, float* x)
{
    const double a = detector.attackCoefficient(), r = detector.releaseCoefficient();
    threshold.syncTarget();
    const bool ramping = threshold.isSmoothing();
    const double fixed = threshold.getAppliedTarget();
    for (int i = 0; i < n; ++i)
    {
        const double g = ramping ? (double) threshold.getNextValue() : fixed;
        x[i] = limitSample (x[i], g, envelope[0], a, r);
    }
    if (lowPassOn)
        lowPass.process (n, x);
}

void CMHKModelARSmooth::process (int n, float* const* channels)
{
    const double a = detector.attackCoefficient(), r = detector.releaseCoefficient();
    threshold.syncTarget();
    const bool ramping = threshold.isSmoothing();
    const double fixed = threshold.getAppliedTarget();
    for (int i = 0; i < n; ++i)
    {
        const double g = ramping ? (double) threshold.getNextValue() : fixed;
        channels[0][i] = limitSample (channels[0][i], g, envelope[0], a, r);
        channels[1][i] = limitSample (channels[1][i], g, envelope[1], a, r);
    }
    if (lowPassOn)
        lowPass.process (n, channels);
}
