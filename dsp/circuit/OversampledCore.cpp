/*
 * Feeds each block through the inner circuit in pieces: a piece is upsampled, processed in place
 * at the high rate, shifted down by the circuit's resting level, downsampled into the caller's
 * buffer and shifted back up. Both process() overloads share this path, and the resampler's state
 * carries over from piece to piece.
 */
#include "OversampledCore.h"

#include "QNVectorOps.h"

#include <algorithm>

namespace MesaDouble3CH
{
    OversampledCore::OversampledCore (AmpProcessor& innerCircuit, float rate) : inner (innerCircuit)
    {
        jassert (resampler.getFactor() == factor);
        // Only stored here; setSampleRate() is what passes a rate on to the inner circuit.
        sampleRate = rate;
    }

    void OversampledCore::process (int n, float* samples)
    {
        float* channels[1] = { samples };
        run (n, channels, 1);
    }

    void OversampledCore::process (int n, float* const* channels)
    {
        run (n, channels, 2);
    }

    void OversampledCore::run (int n, float* const* channels, int numChannels) noexcept
    {
        for (int done = 0; done < n; done += maxBlockSize)
        {
            // For n = 1200 the pieces are 512, 512 and 176 samples, so the circuit runs 2048, 2048
            // and 704.
            const int m = std::min (maxBlockSize, n - done);
            float* chunk[2] = { channels[0] + done, numChannels > 1 ? channels[1] + done : nullptr };
            float* const* up = resampler.processUp (chunk, numChannels, m);
            const int high = factor * m;
            if (numChannels > 1)
                inner.process (high, up);
            else
                inner.process (high, up[0]);
            // Must come before the subtraction below, which already needs the level for this first
            // piece. The flag covers both channels: after a mono first run, rest[1] stays 0 until
            // copyLeftToRight() sets it.
            if (! rested)
            {
                for (int c = 0; c < numChannels; ++c)
                    rest[c] = up[c][0];
                rested = true;
            }
            for (int c = 0; c < numChannels; ++c)
                QNVectorOps::add (up[c], -rest[c], high);
            resampler.processDown (chunk, numChannels, m);
            for (int c = 0; c < numChannels; ++c)
                QNVectorOps::add (chunk[c], rest[c], m);
        }
    }

    void OversampledCore::setSampleRate (float rate)
    {
        sampleRate = rate;
        inner.setSampleRate ((float) factor * rate);
    }

    void OversampledCore::reset()
    {
        // The rest stays: it is the circuit's, taken when it was first run (at rest).
        resampler.reset();
        inner.reset();
    }
} // namespace MesaDouble3CH
