/*
 * Limits a block through a Stepper, then low-passes it in place when lowPassOn is set;
 * processUnsmoothed() leaves the filter out.
 */
#include "CMHKModelARSmooth.h"

#include <cmath>
#include <cstdint>

CMHKModelARSmooth::CMHKModelARSmooth (float t, float attackMs, float releaseMs, bool withLowPass, float lowPassHz)
    : ARSmoothed (attackMs, releaseMs, withLowPass, 0.0f)
{
    threshold.setCurrentAndTargetValue (1.0f);
    threshold.setRampLength (8820);
    setThreshold (t);
    if (lowPassOn)
        buildLowPass (lowPassHz);
}

namespace
{
    void limitChannels (int n, float* const* x, int numChannels, CMHKModelARSmooth& limiter) noexcept
    {
        CMHKModelARSmooth::Stepper limit (limiter, numChannels);
        float* const left = x[0];
        // With one channel both references name one sample: step() reads both before writing and
        // stores left last, so lane 0, whose envelope is kept, decides the result.
        float* const right = x[numChannels > 1 ? 1 : 0];
        for (int i = 0; i < n; ++i)
            limit.step (left[i], right[i]);
        // The Stepper advances its own copy of the envelopes; without this the next block would
        // start from old ones.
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
