/*
 * Plays a curve by looking up its value at the current hit number; onHit returns true once there
 * is nothing left to play.
 */
#include "QNTabBendModule.h"

#include "QNTabPlayer.h"

#include <cmath>

namespace
{
double signedLog (double x)
{
    return x == 0.0 ? 0.0 : (x > 0.0 ? 1.0 : -1.0) * std::log (std::abs (x) + 1.0);
}
} // namespace

bool QNTabBendModule::curveValue (const std::vector<QNTabBendPoint>& p, int k, double& value, bool& last) noexcept
{
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
    {
        if (k < p[i].position)
            continue;
        if (i + 1 < n && k >= p[i + 1].position)
            continue;

        last = i + 1 == n;
        if (last)
        {
            value = p[i].value / 24.0;
            return true;
        }
        const double a = p[i].value, b = p[i + 1].value;
        // The two position checks leave only k below the next point, so the divisor is above zero.
        // From value 0 at 0 to 24 at 600, hit 300 gives exp(ln 25 / 2) - 1 = 4, hence 4/24.
        const double f = (double) (k - p[i].position) / (double) (p[i + 1].position - p[i].position);
        const double s = signedLog (a) + f * (signedLog (b) - signedLog (a));
        value = (std::exp (s) - 1.0) / 24.0;
        return true;
    }
    return false;
}

bool QNTabBendModule::onHit()
{
    if (note.points == nullptr || note.points->empty())
        return true;

    const int k = hitCount();
    double value = 0.0;
    bool last = false;
    if (! curveValue (*note.points, k, value, last))
        return true;

    if (last)
    {
        player->setPitchBend (value);
        return true;
    }
    if (k % 8 == 0)
        player->setPitchBend (value);
    hits += 1.0;
    return false;
}
