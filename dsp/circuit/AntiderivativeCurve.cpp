#include "AntiderivativeCurve.h"

#include <algorithm>
#include <cmath>

namespace MesaDouble3CH
{
    AntiderivativeCurve::AntiderivativeCurve (const std::function<float (float)>& curve, double low, double high,
                                              double gridStep)
        : lowest (low), highest (high), step (gridStep), inverseStep (1.0 / gridStep)
    {
        const auto points = (size_t) std::ceil ((highest - lowest) * inverseStep) + 1;
        highest = lowest + (double) (points - 1) * step;
        values.resize (points);
        integrals.resize (points);
        for (size_t i = 0; i < points; ++i)
            values[i] = (double) curve ((float) (lowest + (double) i * step));
        integrals[0] = 0.0;
        for (size_t i = 1; i < points; ++i)
            integrals[i] = integrals[i - 1] + 0.5 * step * (values[i - 1] + values[i]);
    }

    void AntiderivativeCurve::process (int n, float* x, State& s) const noexcept
    {
        // Steps shorter than this take the curve at their midpoint: the difference of the
        // antiderivatives would lose its precision, and the line is too short to alias.
        constexpr double shortest = 1.0e-4;
        int i = 0;
        if (n > 0 && ! s.primed)
        {
            s.x = (double) x[0];
            s.antiderivative = antiderivative (s.x);
            s.primed = true;
            x[0] = (float) value (s.x);
            i = 1;
        }
        for (; i < n; ++i)
        {
            const double in = (double) x[i];
            const double a = antiderivative (in);
            const double d = in - s.x;
            x[i] = (float) (std::abs (d) > shortest ? (a - s.antiderivative) / d : value (0.5 * (in + s.x)));
            s.x = in;
            s.antiderivative = a;
        }
    }
} // namespace MesaDouble3CH
