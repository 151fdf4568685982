/*
 * Turns breakpoints in dB into a lookup table in stages: points become segments, junctions of
 * segments become knees, both become a path of lines and cubics, and the walker samples that path
 * at a fixed step. The path is the only stage the walker reads, so a change of points shows in a
 * table only after the path has been rebuilt. Rebuilding and walking take the same lock. A derived
 * builder decides through its knee rule how the knees fit the range and how many are rounded.
 */
#include "QNPivotPoint.h"
#include "QNAmpUtility.h"

#include <algorithm>
#include <cmath>
#include <mutex>

//==============================================================================
int QNLookupTable::indexFor (double x) const noexcept
{
    if (values.empty())
        return 0;
    // A ten-thousandth of an entry of tolerance keeps grid points on their own
    // entry although the step is a float.
    const double position = (x - firstX) * inverseStep + 1.0e-4;
    // The negated comparison also catches NaN, which must not reach the cast to int below.
    if (! (position > 0.0))
        return 0;
    const double last = (double) (values.size() - 1);
    // The limit is applied as a double, before the cast, so a very large x cannot overflow the
    // int.
    return (int) std::min (position, last);
}

double QNLookupTable::lookup (double x) const noexcept
{
    return values.empty() ? 0.0 : values[(size_t) indexFor (x)];
}

double QNLookupTable::interpolate (double x) const noexcept
{
    if (values.empty())
        return 0.0;
    const int i = indexFor (x);
    if (i + 1 >= (int) values.size())
        return values.back();
    // The tolerance in indexFor() can pick an entry just above x: position 2.99995 gives index 3
    // and a fraction of -0.00005, which the clamp turns into 0.
    const double frac = std::clamp ((x - firstX) * inverseStep - (double) i, 0.0, 1.0);
    return values[(size_t) i] + frac * (values[(size_t) i + 1] - values[(size_t) i]);
}

//==============================================================================
void QNCurveGeometry::buildSegments (const std::vector<PivotPoint>& points, std::vector<CurveSegment>& segments)
{
    segments.clear();
    for (size_t i = 1; i < points.size(); ++i)
    {
        const auto& p = points[i - 1];
        const auto& q = points[i];
        // A pair with equal or falling x is dropped, which keeps the slope's divisor positive. The
        // next pair still starts at the dropped pair's second point.
        if ((double) q.x - (double) p.x > 1e-9)
            segments.push_back ({ p.x, p.y, q.x, q.y, (q.y - p.y) / (q.x - p.x) });
    }
}

void QNCurveGeometry::buildKnees (const std::vector<PivotPoint>& points, const std::vector<CurveSegment>& segments,
                                  float halfKneeWidth, std::vector<CurveKnee>& knees)
{
    knees.clear();
    if (segments.size() < 2)
        return;
    // A knee width of 5 has a half width of 2.5 and reaches 2 dB to each side. A half width below
    // 1 becomes 0 and makes the knee flat.
    const float w = std::trunc (halfKneeWidth);
    for (size_t k = 1; k < segments.size() && k < points.size(); ++k)
    {
        const auto& pivot = points[k];
        const float in = segments[k - 1].slope;
        const float out = segments[k].slope;
        // Both ends lie on the adjoining slopes. Pivot (-20, -20) with w = 2, slope 1 before and
        // 0.25 after gives start (-22, -22) and end (-18, -19.5).
        knees.push_back ({ pivot.x - w, pivot.y - w * in, pivot.x, pivot.y, pivot.x + w, pivot.y + w * out, in, out });
    }
}

//==============================================================================
namespace
{
// Carries the solved parameter from one sample to the next as the starting guess, which suits a
// walk along rising x. Each cubic needs a fresh state.
struct NewtonState
{
    bool first = true;
    double u = 0.001;
};

double bezierY (double u, double y0, double cy, double y3) noexcept
{
    // Both inner control points are the same, so the two middle Bernstein weights are added
    // together and applied to cy.
    const double v = 1.0 - u;
    return v * v * v * y0 + (3.0 * v * v * u + 3.0 * v * u * u) * cy + u * u * u * y3;
}

double newtonY (NewtonState& state, double x0, double y0, double cx, double cy, double x3, double y3, double x) noexcept
{
    if (state.first)
    {
        state.u = 0.001;
        state.first = false;
    }
    // Setting the Bezier's x(u) equal to x and dividing by x3 - x0 leaves u^3 - B (u^2 - u) + H =
    // 0. With x0 = -22, cx = -20, x3 = -18 and x = -20, B is 1.5, H is -0.5 and the root is u =
    // 0.5. x3 must differ from x0.
    const double A = 1.0 / (x3 - x0);
    const double B = 3.0 * (cx - x0) * A;
    const double H = (x0 - x) * A;
    const double start = state.u;
    double u = start;
    for (int step = 0; step < 10; ++step)
    {
        const double f = u * u * u - B * (u * u - u) + H;
        const double df = 3.0 * u * u - B * (2.0 * u - 1.0);
        const double next = u - f / df;
        // The tolerance is relative to u, so it tightens towards the start of the curve and cannot
        // be met while u is zero or negative.
        if (std::abs (next - u) < 0.001 * u)
        {
            state.u = next;
            return bezierY (next, y0, cy, y3);
        }
        u = next;
    }
    // Without convergence in ten steps the starting guess is used and kept, so a stray u does not
    // seed the next sample.
    state.u = start;
    return bezierY (start, y0, cy, y3);
}
} // namespace

std::unique_ptr<QNLookupTable> QNCurveTableWalker::walk (const std::vector<CurvePath>& path, PivotPoint first,
                                                         float xMin, float xMax, float step,
                                                         bool gainTable, CubicSolver solver)
{
    auto table = std::make_unique<QNLookupTable>();
    table->firstX = xMin;
    table->step = step;
    table->inverseStep = 1.0 / (double) step;

    static constexpr int maximumEntries = 1 << 22;
    const float quotient = (xMax - xMin) / step;
    // From -60 to 0 at step 0.5 the quotient is 120 and the count 121, as both ends have an entry.
    // The limit is applied before the cast to int; a step that is not positive or a reversed range
    // leaves one entry.
    const int count = (step > 0.0f && quotient >= 0.0f) ? (int) std::min (quotient, (float) (maximumEntries - 1)) + 1 : 1;
    table->values.assign ((size_t) count, 0.0);
    auto& values = table->values;

    // Multiplying by j instead of adding up steps keeps rounding errors from accumulating.
    auto xAt = [&] (int j) { return std::min ((double) xMin + (double) j * (double) step, (double) xMax); };
    auto write = [&] (int j, double y) {
        const double x = xAt (j);
        if (gainTable)
        {
            // The gain is output minus input level: x = -10 and y = -16 give -6 dB, a factor of
            // about 0.501.
            const double d = y - x;
            values[(size_t) j] = d > -100.0 ? std::pow (10.0, d / 20.0) : 0.0;
        }
        else
        {
            values[(size_t) j] = y;
        }
    };

    // Entry 0 does not come from the path: a gain table takes the first point's gain, a value
    // table takes xMin itself. The walk therefore starts at entry 1.
    if (gainTable)
    {
        const float d = first.y - first.x;
        values[0] = d > -100.0f ? (double) std::pow (10.0f, d / 20.0f) : 0.0;
    }
    else
    {
        values[0] = xMin;
    }

    double cx = first.x, cy = first.y; // current point
    int j = 1;
    // j runs on across the elements, so each one fills only the entries its predecessors left. A
    // startPoint matches neither branch, as the current point is already set.
    for (const auto& e : path)
    {
        if (j >= count)
            break;

        if (e.type == CurvePath::lineTo)
        {
            const double x0 = cx, y0 = cy, x1 = e.a, y1 = e.b;
            // A vertical line writes no entry and avoids the division, but still moves the current
            // point.
            if (std::abs (x1 - x0) >= 1e-10)
            {
                const float s = (float) ((y1 - y0) / (x1 - x0));
                // The tolerance keeps a grid point that rounding has put just past the line's end
                // on this line.
                for (; j < count && xAt (j) - x1 < 1e-6; ++j)
                    write (j, (xAt (j) - x0) * s + y0);
            }
            cx = x1;
            cy = y1;
        }
        else if (e.type == CurvePath::cubicTo)
        {
            const double x0 = cx, y0 = cy, kx = e.a, ky = e.b, x3 = e.c, y3 = e.d;
            NewtonState state;
            for (; j < count && xAt (j) <= x3; ++j)
            {
                const double x = xAt (j);
                const double y = solver == CubicSolver::newton
                                     ? newtonY (state, x0, y0, kx, ky, x3, y3, x)
                                     : (double) AmpUtilities::PivotPointCollection::solveYFromXOnCubicCurve (
                                         e, { (float) x0, (float) y0 }, (float) x);
                write (j, y);
            }
            cx = x3;
            cy = y3;
        }
    }

    // j is at least 1 here, so there is a previous entry to hold. Gain entries beyond the path's
    // end keep the 0 they were filled with.
    if (! gainTable && j > 0)
        for (int k = j; k < count; ++k)
            values[(size_t) k] = values[(size_t) j - 1];

    return table;
}

//==============================================================================
void QNCurvePathBuilder::setKneeWidth (float k) noexcept
{
    kneeWidth = k;
    halfKneeWidth = k / 2.0f;
}

std::unique_ptr<QNLookupTable> QNCurvePathBuilder::walkTable (const std::vector<PivotPoint>& points, float step,
                                                              bool gainTable, QNCurveTableWalker::CubicSolver solver)
{
    const std::lock_guard<QNRecursiveMutex> guard (lock);
    const PivotPoint first = points.empty() ? PivotPoint { xMinimum, xMinimum } : points.front();
    return QNCurveTableWalker::walk (path, first, xMinimum, xMaximum, step, gainTable, solver);
}

void QNCurvePathBuilder::updatePivotPoints (const std::vector<PivotPoint>& points)
{
    QNCurveGeometry::buildSegments (points, segments);
    QNCurveGeometry::buildKnees (points, segments, halfKneeWidth, knees);
    // The rule runs only when there are knees, because an implementation may use the first and
    // last without checking. It must run before updatePath(), which reads the adjusted knees.
    roundedKnees = knees.empty() ? 0 : std::min (applyKneeRule(), knees.size());
    updatePath();
}

void QNCurvePathBuilder::updatePath()
{
    // Held from the clear to the last element, so a table walk never meets a half-built path.
    const std::lock_guard<QNRecursiveMutex> guard (lock);
    path.clear();
    if (segments.empty())
        return;

    const auto& firstSegment = segments.front();
    path.push_back ({ CurvePath::startPoint, firstSegment.x0, firstSegment.y0 });
    const size_t rounded = std::min (roundedKnees, knees.size());
    if (rounded == 0)
    {
        path.push_back ({ CurvePath::lineTo, firstSegment.x1, firstSegment.y1 });
        if (segments.size() >= 2)
            path.push_back ({ CurvePath::lineTo, segments[1].x1, segments[1].y1 });
        return;
    }

    path.push_back ({ CurvePath::lineTo, knees.front().x0, knees.front().y0 });
    for (size_t k = 0; k < rounded; ++k)
    {
        const auto& knee = knees[k];
        // Knees that touch or overlap in x get no line between them.
        if (k > 0 && knee.x0 > knees[k - 1].x1)
            path.push_back ({ CurvePath::lineTo, knee.x0, knee.y0 });
        // A flat knee is left as a corner, since a cubic without width would make newtonY() divide
        // by zero.
        if (! knee.isFlat())
            path.push_back ({ CurvePath::cubicTo, knee.px, knee.py, knee.x1, knee.y1 });
    }
    // Pivots after the last rounded knee are passed over: with points at x = -60, -40, -20 and 0
    // and one rounded knee, the line runs from the knee at -40 straight to the point at 0.
    path.push_back ({ CurvePath::lineTo, segments.back().x1, segments.back().y1 });
}

//==============================================================================
void PathGenerator::updatePivotPoints (const std::vector<PivotPoint>& points)
{
    if (points.size() < 2)
        return;
    QNCurvePathBuilder::updatePivotPoints (points);
}

size_t PathGenerator::applyKneeRule()
{
    auto& firstKnee = knees.front();
    // With xMinimum = -60, K = 10 and a pivot at -58, the knee would start at -63; it is moved to
    // span -60 to -50. Both y values are recomputed along the slopes so that the ends stay on the
    // segments. The full K is used here, not twice the truncated half.
    if (firstKnee.x0 < xMinimum)
    {
        firstKnee.x0 = xMinimum;
        firstKnee.y0 = firstKnee.py - (firstKnee.px - xMinimum) * firstKnee.slopeIn;
        firstKnee.x1 = xMinimum + kneeWidth;
        firstKnee.y1 = firstKnee.py + (xMinimum + kneeWidth - firstKnee.px) * firstKnee.slopeOut;
    }
    // With a single knee this is the same object as firstKnee, so the test sees any move made
    // above.
    auto& lastKnee = knees.back();
    if (lastKnee.x1 > xMaximum)
    {
        lastKnee.x1 = xMaximum;
        lastKnee.y1 = lastKnee.py + (xMaximum - lastKnee.px) * lastKnee.slopeOut;
        lastKnee.x0 = xMaximum - kneeWidth;
        lastKnee.y0 = lastKnee.py - (lastKnee.px - lastKnee.x0) * lastKnee.slopeIn;
    }
    return 1;
}

//==============================================================================
void PivotPointCollection::setPoints (const std::vector<PivotPoint>& newPoints)
{
    points = newPoints;
    generator.updatePivotPoints (points);
}

void PivotPointCollection::addPoint (std::pair<float, float> point)
{
    // Nothing is sorted, so a point at or left of its predecessor is stored but adds no segment.
    points.push_back ({ point.first, point.second });
    generator.updatePivotPoints (points);
}

std::unique_ptr<QNLookupTable> PivotPointCollection::genLKTable()
{
    return generator.walkTable (points, step, true, QNCurveTableWalker::CubicSolver::newton);
}
