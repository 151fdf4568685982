#include "CMHKModelARSmooth.h"

#include <cmath>
#include <cstdint>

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
    void limitChannels (int n, float* const* x, int numChannels, CMHKModelARSmooth& limiter) noexcept
    {
        CMHKModelARSmooth::Stepper limit (limiter, numChannels);
        float* const left = x[0];
        float* const right = x[numChannels > 1 ? 1 : 0];
        for (int i = 0; i < n; ++i)
            limit.step (left[i], right[i]);
        limit.finish();
    }
} // namespace

void CMHKModelARSmooth::processUnsmoothed (int n, float* const* channels, int numChannels)
{
    limitChannels (n, channels, numChannels, *this);
}

void CMHKModelARSmooth::process (int n, float* x)
{
    limitChannels (n, &x, 1, *this);
    if (lowPassOn)
        lowPass.process (n, x);
}

void CMHKModelARSmooth::process (int n, float* const* channels)
{
    limitChannels (n, channels, 2, *this);
    if (lowPassOn)
        lowPass.process (n, channels);
}
