/*
 * Runs both channels in place, each with its own envelope that carries over from block to block,
 * then applies the low pass if it is on.
 */
#pragma once

#include "CMModelARSmooth.h"
#include "QNFastMath.h"

#include <cmath>

/** The smoothed clipper as it was first written: envelope, logarithm and
    table read in one loop per sample. The faster form must match it. */
struct ReferenceARSmooth : CMModelARSmooth
{
    using CMModelARSmooth::CMModelARSmooth;

    void referenceChannel (int n, float* x, double& e, float clip) noexcept
    {
        const double a = detector.attackCoefficient(), r = detector.releaseCoefficient();
        const double floorLevel = (double) minValue_;
        for (int i = 0; i < n; ++i)
        {
            const double s = (double) x[i];
            const double m = std::abs (s);
            /* Rising input blends towards the new peak by a; otherwise the envelope decays by the
               factor 1 - r. */
            e = m > e ? e * (1.0 - a) + m * a : e * (1.0 - r);
            /* From 1 upwards the gain is clip / e: with clip 0.5 and e 2, a sample of 2 becomes
               0.5. At or below the floor level the sample passes unchanged, which also keeps zero
               out of the logarithm. */
            if (e >= 1.0)
                x[i] = (float) ((double) clip / e * s);
            else if (e > floorLevel)
            {
                double level = QNFastMath::decibels (e);
                if (level < -100.0)
                    level = -100.0;
                x[i] = (float) (s * currentGain (level));
            }
        }
    }

    void process (int n, float* const* channels) override
    {
        takePendingTable();
        if (n > 0)
        {
            const float clip = getClipLevel();
            referenceChannel (n, channels[0], envelope[0], clip);
            referenceChannel (n, channels[1], envelope[1], clip);
        }
        if (lowPassOn)
            lowPass.process (n, channels);
    }
};
