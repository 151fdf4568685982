#pragma once

#include "ARSmoothed.h"
#include "CMHKModel.h"
#include "PeakEnvelopePair.h"

/** Peak limiter on the hard clipper's threshold: where the attack/release
    envelope exceeds the threshold gain the sample is scaled by g / e; an
    optional Butterworth low-pass (order 2) follows. Built at 0 dB, it ramps
    to its threshold over 8820 samples unless a rate is set first.

    Threading: as CMHKModel. */
class CMHKModelARSmooth : public ARSmoothed<CMHKModel>
{
public:
    CMHKModelARSmooth (float thresholdDb, float attackMs, float releaseMs, bool lowPassOn, float lowPassHz);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    void processUnsmoothed (int numSamples, float* const* channels, int numChannels) override;

    /** The limiter over one block a sample at a time, for a caller that runs
        it beside other work: each channel's envelope in one lane of a vector
        and without branches, with the operations of the sample-by-sample form
        (e follows |x| by attack or release; above g the sample is scaled by
        g / e). finish() keeps the envelopes. Audio thread. */
    class Stepper
    {
    public:
        Stepper (CMHKModelARSmooth& limiter, int numChannels) noexcept
            : owner (limiter), channels (numChannels),
              follower (limiter.detector.attackCoefficient(), limiter.detector.releaseCoefficient()),
              e { limiter.envelope[0], limiter.envelope[1] }
        {
            owner.threshold.syncTarget();
            ramping = owner.threshold.isSmoothing();
            fixed = owner.threshold.getAppliedTarget();
        }

        /** One sample of each channel (of a mono signal the same sample twice). */
        void step (float& left, float& right) noexcept
        {
            typedef PeakEnvelopePair::Pair Pair;
            typedef PeakEnvelopePair::Mask Mask;
            const double gain = ramping ? (double) owner.threshold.getNextValue() : fixed;
            const Pair g { gain, gain };
            const Pair s { (double) left, (double) right };
            e = follower.step (e, PeakEnvelopePair::magnitude (left, right));
            const Mask over = e > g;
            const Pair scaled = s * (g / e);
            const Pair y = (Pair) ((over & (Mask) scaled) | (~over & (Mask) s));
            right = (float) y[1];
            left = (float) y[0];
        }

        void finish() noexcept
        {
            owner.envelope[0] = e[0];
            if (channels > 1)
                owner.envelope[1] = e[1];
        }

    private:
        CMHKModelARSmooth& owner;
        const int channels;
        const PeakEnvelopePair follower;
        PeakEnvelopePair::Pair e;
        bool ramping = false;
        double fixed = 1.0;
    };
};
