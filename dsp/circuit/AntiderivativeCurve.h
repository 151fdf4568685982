#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace MesaDouble3CH
{
    /** A static curve applied with first-order antiderivative anti-aliasing: each
        output sample is the curve's mean over the straight line from the previous
        input to this one, (F (x1) - F (x0)) / (x1 - x0) with F the curve's
        antiderivative. A curve that clips hard makes harmonics far above any rate
        it runs at; averaging over the sample interval is a continuous-time filter
        whose zeros sit on the multiples of the rate, so the harmonics that would
        fold back next to the audible ones are suppressed before they are sampled.

        The curve is tabulated at construction on a fine uniform grid over the
        inputs where it changes (it must be constant beyond them); between grid
        points it is taken as linear, so F is exact piecewise quadratic.

        Threading: construction allocates and may take a few milliseconds; process()
        on the audio thread, allocation-free, one State per signal. */
    class AntiderivativeCurve
    {
    public:
        /** Tabulates curve over [lowest, highest] in steps of `step`; below and above the
            range it holds the value at the range's end. */
        AntiderivativeCurve (const std::function<float (float)>& curve, double lowest, double highest, double step);

        /** The previous input of one signal. The first sample a State sees passes
            through the curve as it is (no line from an input it never had). */
        struct State
        {
            double x = 0.0, antiderivative = 0.0;
            bool primed = false;
        };

        /** Replaces the n samples of x by the curve's anti-aliased output. */
        void process (int n, float* x, State& state) const noexcept;

        /** The tabulated curve at x (linear between grid points). */
        double value (double x) const noexcept
        {
            if (! (x > lowest))
                return values.front();
            if (! (x < highest))
                return values.back();
            const double u = (x - lowest) * inverseStep;
            const auto i = std::min ((size_t) u, values.size() - 2);
            const double t = u - (double) i;
            return values[i] + t * (values[i + 1] - values[i]);
        }
        /** Its antiderivative at x, zero at the range's lower end. */
        double antiderivative (double x) const noexcept
        {
            if (! (x > lowest))
                return values.front() * (x - lowest);
            if (! (x < highest))
                return integrals.back() + values.back() * (x - highest);
            const double u = (x - lowest) * inverseStep;
            const auto i = std::min ((size_t) u, values.size() - 2);
            const double t = u - (double) i;
            return integrals[i] + step * t * (values[i] + 0.5 * t * (values[i + 1] - values[i]));
        }

    private:
        /** Steps shorter than this take the curve at their midpoint: the difference of the
            antiderivatives would lose its precision, and the line is too short to alias. */
        static constexpr double shortestStep = 1.0e-4;

        /** The sample loop of process() four samples at a time, from a primed state, while
            four remain (on processors with AVX2; none elsewhere): how many it did. */
        int processFour (int n, float* x, State& s) const noexcept;
        /** The same eight samples at a time, on processors with AVX-512. */
        int processEight (int n, float* x, State& s) const noexcept;

        double lowest, highest, step, inverseStep;
        std::vector<double> values, integrals;
    };
} // namespace MesaDouble3CH
