#pragma once

#include "QNTabModule.h"

/** A bend or tremolo-bar curve on the instrument's pitch bend: one hit per
    1/1200 of the curve's span, a new value every eighth hit, the last point's
    value at the end.
    Threading: audio thread only. */
class QNTabBendModule : public QNTabModule
{
public:
    bool onHit() override;

    /** The pitch-bend value (-1..1) of a curve at hit k, or false when k lies
        before the first point or the curve is empty. last is set at or after the
        last point. */
    static bool curveValue (const std::vector<QNTabBendPoint>& points, int k, double& value, bool& last) noexcept;
};
