#pragma once

#include <vector>

struct PivotPoint;

/** What the compressor and amplifier transfer curves share: the points over
    the curve's range, the path builder of the curve's family (a
    QNCurvePathBuilder, told the x range and the knee width K) and the step
    of the curve's tables.
    Threading: as the builder. */
template <typename Builder>
class PivotPointCurve
{
public:
    /** A curve over the x range with a table step and a knee width K. */
    PivotPointCurve (float xMin, float xMax, float yMin, float yMax, float tableStep, float kneeWidth)
        : xMinimum (xMin), xMaximum (xMax), yMinimum (yMin), yMaximum (yMax), step (tableStep)
    {
        generator.xMinimum = xMin;
        generator.xMaximum = xMax;
        generator.setKneeWidth (kneeWidth);
    }

    std::vector<PivotPoint> points;
    Builder generator;
    float xMinimum, xMaximum, yMinimum, yMaximum, step;
};
