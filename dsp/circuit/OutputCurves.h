#pragma once

#include "QNPivotPoint.h"

#include <cmath>

namespace MesaDouble3CH
{
    /** The eight output-shaping curves of the circuit amplifier's stages, each a
        value table over 0 .. X in steps of 0.05 from three pivot points.
        Threading: built once per process on first use (thread-safe), then
        read-only from any thread. Call get() before the audio thread starts. */
    struct OutputCurves
    {
        QNLookupTable ch3V1aNeg, ch3V1aPos, ch3V2aPos, ch3V2aNeg, ch3V2bPos, ch3V2bNeg, ch1GainNeg, ch1GainPos;

        static const OutputCurves& get();

        /** The first channel-3 triode's output shaping over n samples in place: v >= 0 the
            positive curve at v; -30 <= v < 0 minus the negative curve at -v; below, -21. */
        void shapeCh3V1a (int n, float* x) const noexcept;
        /** The second channel-3 triode's output shaping over n samples in place: each
            sample scaled first, u = x * -1000 / 1475 (in float, multiplied then divided);
            u > 20 the positive curve at u; u < -70 minus the negative curve at -u; else u. */
        void scaleAndShapeCh3V2a (int n, float* x) const noexcept;

        /** Linear interpolation with the segment floor((x - x0) / h) held in 0 .. n-2,
            so inputs past the last entry extend the last segment. Inlined: the stages
            call it for every sample of both channels. */
        __attribute__ ((always_inline)) static double read (const QNLookupTable& t, double x) noexcept
        {
            const int n = (int) t.values.size();
            // The segment is held in range before it becomes an integer, so the
            // truncation is the floor (and NaN takes the first segment) without
            // the library call.
            const double position = (x - t.firstX) * t.inverseStep;
            const int i = position >= 0.0 ? (position < (double) (n - 2) ? (int) position : n - 2) : 0;
            const double xi = t.firstX + i * t.step;
            return (t.values[(size_t) i] * (xi + t.step - x) + t.values[(size_t) i + 1] * (x - xi)) * t.inverseStep;
        }
    };
} // namespace MesaDouble3CH
