#pragma once

#include "PivotPointCurve.h"
#include "QNRecursiveMutex.h"

#include <memory>
#include <utility>
#include <vector>

/** A breakpoint of a transfer curve, in dB (input level x, output level y). */
struct PivotPoint
{
    /** Input and output level in dB. */
    float x = 0.0f, y = 0.0f;
};

/** One element of a curve's drawing path. */
struct CurvePath
{
    /** Element kinds. */
    enum Type
    {
        startPoint = 0, ///< start at (a, b)
        lineTo = 1,     ///< straight line to (a, b)
        cubicTo = 2     ///< cubic Bezier to (c, d) with (a, b) as both inner control points
    };

    /** The element kind (Type). */
    int type = startPoint;
    /** Coordinates, used as the kind says. */
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
};

/** A straight piece between two pivot points. */
struct CurveSegment
{
    /** Start, end and slope (y1 - y0) / (x1 - x0). */
    float x0, y0, x1, y1, slope;
};

/** The rounding at an interior pivot point: start, pivot (control point) and end, with the slopes around it. */
struct CurveKnee
{
    /** Start, pivot, end, and the slopes before and after the pivot. */
    float x0, y0, px, py, x1, y1, slopeIn, slopeOut;

    /** True when the knee has no width (start and end coincide in x). */
    bool isFlat() const noexcept { return x0 == x1; }
};

/** A table sampled from a curve at a fixed step from firstX.

    Threading: immutable once built; readable from any thread. */
struct QNLookupTable
{
    /** The entries. */
    std::vector<double> values;
    /** Input level of entry 0. */
    double firstX = 0.0;
    /** Input level between entries, and its inverse. */
    double step = 1.0;
    double inverseStep = 1.0;

    /** Index of the entry at or below x, held inside the table. */
    int indexFor (double x) const noexcept;
    /** The entry at or below x (held inside the table; 0 for an empty table). */
    double lookup (double x) const noexcept;
    /** Linear interpolation between the two entries around x (held inside the table). */
    double interpolate (double x) const noexcept;
};

/** Segments and knees of a curve. Shared by both curve families. */
struct QNCurveGeometry
{
    /** A segment for each pair of consecutive points whose x increases by more than 1e-9. */
    static void buildSegments (const std::vector<PivotPoint>& points, std::vector<CurveSegment>& segments);
    /** A knee at each junction of two segments (at the stored point with the
        junction's number), reaching W truncated to whole dB to either side. */
    static void buildKnees (const std::vector<PivotPoint>& points, const std::vector<CurveSegment>& segments,
                            float halfKneeWidth, std::vector<CurveKnee>& knees);
};

/** Walks a drawing path into a lookup table. Shared by both curve families. */
struct QNCurveTableWalker
{
    /** How cubic elements are solved for their parameter. */
    enum class CubicSolver
    {
        newton,
        roots
    };

    /** Builds a gain table (gainTable true: 10^((y - x)/20), 0 below -100 dB) or a
        value table (y itself, its tail held at the last value) over
        xMin .. xMax at `step`, starting from the curve's first point. Point j
        lies at xMin + j x step (the last one at xMax at most), and the last
        entry is always reached when the path reaches xMax. */
    static std::unique_ptr<QNLookupTable> walk (const std::vector<CurvePath>& path, PivotPoint first,
                                                float xMin, float xMax, float step,
                                                bool gainTable, CubicSolver solver);
};

//==============================================================================
/** The segments, knees and drawing path of a transfer curve, shared by both
    curve families. A knee is built at every junction of two segments; the
    family's knee rule then adjusts them to the curve's range and chooses how
    many of them, from the first, the path rounds off. The path starts at the
    first segment, runs straight to each rounded knee, bends through it and
    ends straight at the end of the last segment.

    Threading: only one thread edits a curve at a time; the path is rebuilt and
    read (tables, drawing) under getLock(). */
class QNCurvePathBuilder
{
public:
    virtual ~QNCurvePathBuilder() = default;

    /** Rebuilds segments and knees from the points, applies the knee rule, then rebuilds the path. */
    virtual void updatePivotPoints (const std::vector<PivotPoint>& points);
    /** Rebuilds the path from the segments and the rounded knees (under the lock). */
    void updatePath();
    /** Sets the knee width K (and W = K / 2). */
    void setKneeWidth (float k) noexcept;

    /** The lock around the path. */
    QNRecursiveMutex& getLock() noexcept { return lock; }

    /** A table walked from the path under the lock (QNCurveTableWalker::walk over
        the curve's range), from the first of the points, or from the diagonal's
        start when there are none. */
    std::unique_ptr<QNLookupTable> walkTable (const std::vector<PivotPoint>& points, float step, bool gainTable,
                                              QNCurveTableWalker::CubicSolver solver);

    std::vector<CurveSegment> segments;
    std::vector<CurveKnee> knees;
    float kneeWidth = 0.0f;
    float halfKneeWidth = 0.0f;
    float xMinimum = -60.0f, xMaximum = 0.0f;
    std::vector<CurvePath> path;

protected:
    /** Adjusts the knees to the range (and to each other); returns how many of
        them, from the first, the path rounds off. */
    virtual size_t applyKneeRule() = 0;

private:
    size_t roundedKnees = 0;
    QNRecursiveMutex lock;
};

/** Compressor curves: only the first interior point is rounded off, and a knee
    that reaches beyond the range keeps its width, moved inside it.
    Threading: as QNCurvePathBuilder. */
class PathGenerator : public QNCurvePathBuilder
{
public:
    /** As QNCurvePathBuilder; fewer than two points leave the curve as it is. */
    void updatePivotPoints (const std::vector<PivotPoint>& points) override;

protected:
    size_t applyKneeRule() override;
};

/** Compressor transfer curve: points in the order given, and gain tables.
    Threading: as PathGenerator; tables are built off the audio thread. */
class PivotPointCollection : public PivotPointCurve<PathGenerator>
{
public:
    using PivotPointCurve::PivotPointCurve;

    /** Replaces the points (kept in the given order) and rebuilds the curve. */
    void setPoints (const std::vector<PivotPoint>& newPoints);
    /** Appends a point and rebuilds the curve. */
    void addPoint (std::pair<float, float> point);

    /** A new gain table from the current path (walked under the generator's lock). */
    std::unique_ptr<QNLookupTable> genLKTable();
};

