#include "CMHKModelARSmooth.h"
#include "PeakEnvelopePair.h"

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
    typedef PeakEnvelopePair::Pair LimiterPair;
    typedef PeakEnvelopePair::Mask LimiterMask;

    /** The limiter over one or two channels: both envelopes in one vector
        and without branches, with the operations of the sample-by-sample
        form (e follows |x| by attack or release; above g the sample is
        scaled by g / e). */
    void limitChannels (int n, float* const* x, int numChannels, double* envelope, QNRampedValue& threshold,
                        double a, double r) noexcept
    {
        threshold.syncTarget();
        const bool ramping = threshold.isSmoothing();
        const double fixed = threshold.getAppliedTarget();
        const PeakEnvelopePair follower (a, r);
        float* const left = x[0];
        float* const right = x[numChannels > 1 ? 1 : 0];
        LimiterPair e { envelope[0], envelope[1] };
        for (int i = 0; i < n; ++i)
        {
            const double gain = ramping ? (double) threshold.getNextValue() : fixed;
            const LimiterPair g { gain, gain };
            const LimiterPair s { (double) left[i], (double) right[i] };
            e = follower.step (e, PeakEnvelopePair::magnitude (left[i], right[i]));
            const LimiterMask over = e > g;
            const LimiterPair scaled = s * (g / e);
            const LimiterPair y = (LimiterPair) ((over & (LimiterMask) scaled) | (~over & (LimiterMask) s));
            right[i] = (float) y[1];
            left[i] = (float) y[0];
        }
        envelope[0] = e[0];
        if (numChannels > 1)
            envelope[1] = e[1];
    }
} // namespace

void CMHKModelARSmooth::processUnsmoothed (int n, float* const* channels, int numChannels)
{
    limitChannels (n, channels, numChannels, envelope, threshold, detector.attackCoefficient(),
                   detector.releaseCoefficient());
}

void CMHKModelARSmooth::process (int n, float* x)
{
    limitChannels (n, &x, 1, envelope, threshold, detector.attackCoefficient(), detector.releaseCoefficient());
    if (lowPassOn)
        lowPass.process (n, x);
}

void CMHKModelARSmooth::process (int n, float* const* channels)
{
    limitChannels (n, channels, 2, envelope, threshold, detector.attackCoefficient(), detector.releaseCoefficient());
    if (lowPassOn)
        lowPass.process (n, channels);
}
