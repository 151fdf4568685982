/*
 * Divides hits by 1200 to get a place on the curve and turns the amount there into a bend ratio,
 * finishing at hit 1200, or at once without points.
 */
#include "QNAutoPitchWheel.h"

#include "QNInstrument.h"
#include "QNUtility.h"

#include <cmath>

bool QNAutoPitchWheel::onHit()
{
    const double x = hits / 1200.0;
    if (x >= 1.0 || points.empty())
        return true;
    auto ratioOf = [] (double semitones) { return QNUtility::getPitchRatio ((float) semitones); };

    // Before the first point its amount holds; halving turns quarter tones into semitones.
    if (x < points.front().position)
        instrument->bendRatio = ratioOf (points.front().amount / 2.0);
    else if (x >= points.back().position)
        instrument->bendRatio = ratioOf (points.back().amount / 2.0);
    else if ((int) hits % 8 == 0)
    {
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            const auto& p0 = points[i];
            const auto& p1 = points[i + 1];
            if (p0.position <= x && x < p1.position)
            {
                const double u = (x - p0.position) / (p1.position - p0.position);
                const double a0 = p0.amount, a1 = p1.amount;
                // Interpolates on a logarithmic scale, the added 1 keeping amount 0 valid: halfway
                // from 0 to 8 gives exp(ln 9 / 2) - 1 = 2 quarter tones, or 1 semitone.
                const double semis = (std::exp (u * (std::log (a1 + 1.0) - std::log (a0 + 1.0)) + std::log (a0 + 1.0)) - 1.0) * 0.5;
                instrument->bendRatio = ratioOf (semis);
                break;
            }
        }
    }
    hits += 1.0;
    return false;
}

void QNAutoPitchWheel::turnOff()
{
    QNClock::turnOff();
    instrument->bendRatio = 1.0f;
}
