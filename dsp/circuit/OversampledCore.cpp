#include "OversampledCore.h"

#include <algorithm>

namespace MesaDouble3CH
{
    namespace
    {
        /** x[i] + r (Up) or x[i] - r over n samples in place, eight at a time. */
        template <bool Up>
        void shift (float* x, float r, int n) noexcept
        {
            typedef float Eight __attribute__ ((vector_size (32)));
            int i = 0;
            for (; i + 8 <= n; i += 8)
            {
                Eight v;
                __builtin_memcpy (&v, x + i, sizeof v);
                v = Up ? v + r : v - r;
                __builtin_memcpy (x + i, &v, sizeof v);
            }
            for (; i < n; ++i)
                x[i] = Up ? x[i] + r : x[i] - r;
        }
    } // namespace

    OversampledCore::OversampledCore (AmpProcessor& innerCircuit, float rate) : inner (innerCircuit)
    {
        jassert (resampler.getFactor() == factor);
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
            const int m = std::min (maxBlockSize, n - done);
            float* chunk[2] = { channels[0] + done, numChannels > 1 ? channels[1] + done : nullptr };
            float* const* up = resampler.processUp (chunk, numChannels, m);
            const int high = factor * m;
            if (numChannels > 1)
                inner.process (high, up);
            else
                inner.process (high, up[0]);
            if (! rested)
            {
                for (int c = 0; c < numChannels; ++c)
                    rest[c] = up[c][0];
                rested = true;
            }
            for (int c = 0; c < numChannels; ++c)
                shift<false> (up[c], rest[c], high);
            resampler.processDown (chunk, numChannels, m);
            for (int c = 0; c < numChannels; ++c)
                shift<true> (chunk[c], rest[c], m);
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
