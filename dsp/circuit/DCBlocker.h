#pragma once

#include <cmath>

namespace MesaDouble3CH
{
    /** A first-order high-pass at 10 Hz that keeps a constant offset from
        reaching the output: y = x - x1 + r y1.
        Threading: one thread (the audio thread, or the builder during warm-up). */
    class DCBlocker
    {
    public:
        explicit DCBlocker (float sampleRate) : r (std::exp (-6.283185307179586 * 10.0 / (double) sampleRate)) {}

        void process (int n, float* samples) noexcept
        {
            for (int i = 0; i < n; ++i)
            {
                const double x = (double) samples[i];
                y1 = x - x1 + r * y1;
                x1 = x;
                samples[i] = (float) y1;
            }
        }

        /** Takes the state of other (a blocker at the same rate). */
        void copyStateFrom (const DCBlocker& other) noexcept
        {
            x1 = other.x1;
            y1 = other.y1;
        }

        double r, x1 = 0.0, y1 = 0.0;
    };
} // namespace MesaDouble3CH
