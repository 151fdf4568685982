#pragma once

#include "QNTableValues.h"
#include "triode_common.h"

#include <algorithm>
#include <memory>
#include <vector>

/** The grid of one table region: point counts, bounds and steps per axis
    (0 cathode, 1 plate, 2 grid). Axis point k lies at minimum + k x step, in
    single precision, for the writer and the reader alike. */
struct QNTriodeRegionAxes
{
    QNTriodeRegionAxes() = default;
    /** From a range record: count = roundf((max - min) / step) + 1 per axis. */
    explicit QNTriodeRegionAxes (const wdf_variables_ranges_of_triodecc& r);
    /** From the counts and bounds a table file holds. */
    QNTriodeRegionAxes (const int counts[3], const float bounds[6]);

    float value (int axis, int k) const noexcept { return minimum[axis] + (float) k * step[axis]; }
    long long points() const noexcept { return (long long) count[0] * count[1] * count[2]; }

    int count[3] {};
    float minimum[3] {}, maximum[3] {}, step[3] {};
};

struct triodecc_d3_interpolator;

/** The per-stage look-up state: the region last used and its cell per axis. */
struct QNTriodeTableCursor
{
    const triodecc_d3_interpolator* region = nullptr;
    int cell[3] {};
    double lower[3] {}, upper[3] {};
    double inverseWidth[3] {};     ///< per axis, 1 / the cell's width
    double norm = 0.0;             ///< 1 / the product of the cell's widths
    /** Per axis, the cell lies inside the region's claim on that axis. */
    bool claimedOnAxis[3] {};
    /** The cell lies inside the region's claim on every axis: a point in the
        cell belongs to the region. */
    bool cellClaimed = false;
    const float* corner = nullptr; ///< the value at the cell's lowest corner
};

/** One region of a loaded table: its axes and N1 x N2 x N3 currents (amperes),
    value (i, j, k) at (i N2 + j) N3 + k. Immutable once built. */
struct triodecc_d3_interpolator
{
    triodecc_d3_interpolator (const QNTriodeRegionAxes& axes, QNTableValues values);

    float at (int i, int j, int k) const noexcept
    {
        return values[((size_t) i * (size_t) axes.count[1] + (size_t) j) * (size_t) axes.count[2] + (size_t) k];
    }

    /** True when the table's search (interpolator3d_node::find, on the point
        rounded to single precision) gives this region: the point lies in its
        claim on every axis. NaN lies in none. */
    __attribute__ ((always_inline)) bool claims (double k, double p, double g) const noexcept
    {
        return k >= claimLow[0] && k <= claimHigh[0] && p >= claimLow[1] && p <= claimHigh[1] && g >= claimLow[2]
               && g <= claimHigh[2];
    }

    /** The trilinear sum over the cell whose lowest corner is `corner`, each
        corner's value weighted by its distances to the far faces (dl: from the
        lower face, dh: to the upper face, per axis), not yet normalised. */
    __attribute__ ((always_inline)) double blend (const float* corner, const double dl[3], const double dh[3]) const noexcept
    {
        const float* c = corner;
        const size_t pl = plateStride, ca = cathodeStride;
        // The four corners of each cathode face weighted over the plate and grid
        // axes, then the two faces over the cathode axis: sums in pairs, so that
        // the chain from the point to the value is a few operations deep.
        const double hh = dh[1] * dh[2], hl = dh[1] * dl[2], lh = dl[1] * dh[2], ll = dl[1] * dl[2];
        const double near = ((double) c[0] * hh + (double) c[1] * hl) + ((double) c[pl] * lh + (double) c[pl + 1] * ll);
        const double far = ((double) c[ca] * hh + (double) c[ca + 1] * hl)
                           + ((double) c[ca + pl] * lh + (double) c[ca + pl + 1] * ll);
        const double sum = dh[0] * near + dl[0] * far;
        return sum;
    }

    /** Puts the cursor's cell on an axis at the one holding w (held to the region's cells). */
    __attribute__ ((always_inline)) void moveCell (int axis, double w, QNTriodeTableCursor& cursor) const noexcept
    {
        takeCell (axis, cellHolding (axis, w), cursor);
    }

    /** The cell on an axis that holds w, a value on that axis of a point the region claims. */
    __attribute__ ((always_inline)) int cellHolding (int axis, double w) const noexcept
    {
        // The cell floor((w - minimum) / step) held to 0 .. lastCell: the point lies in the
        // region, so the truncation of a non-negative position is its floor.
        const double position = (w - minimumOf[axis]) * invStepOf[axis];
        return position >= 0.0 ? (position < lastCellOf[axis] ? (int) position : lastCell[axis]) : 0;
    }

    /** Puts the cursor's cell on an axis at cell c (0 .. lastCell). */
    __attribute__ ((always_inline)) void takeCell (int axis, int c, QNTriodeTableCursor& cursor) const noexcept
    {
        const CellOnAxis& cell = cells[axis][(size_t) c];
        cursor.cell[axis] = c;
        cursor.lower[axis] = cell.lower;
        cursor.upper[axis] = cell.upper;
        cursor.inverseWidth[axis] = cell.inverseWidth;
        cursor.claimedOnAxis[axis] = cell.claimed;
    }

    /** True when the point lies in the cursor's cell (NaN lies in none). */
    __attribute__ ((always_inline)) static bool inCell (double k, double p, double g, const QNTriodeTableCursor& c) noexcept
    {
        return k >= c.lower[0] && k <= c.upper[0] && p >= c.lower[1] && p <= c.upper[1] && g >= c.lower[2] && g <= c.upper[2];
    }

    /** True when the point lies in the cursor's cell and the region claims the whole
        cell: the region holds the point and the cell stays (one test for both). */
    __attribute__ ((always_inline)) static bool staysInCell (double k, double p, double g, const QNTriodeTableCursor& c) noexcept
    {
        return c.cellClaimed && inCell (k, p, g, c);
    }

    /** Moves the cursor's cell onto a point this region, the cursor's region, claims. */
    __attribute__ ((always_inline)) void placeCursor (double ak, double ap, double ag, QNTriodeTableCursor& cursor) const noexcept
    {
        const double w[3] = { ak, ap, ag };
        bool moved = false;
        for (int n = 0; n < 3; ++n)
            if (w[n] < cursor.lower[n] || w[n] > cursor.upper[n])
            {
                moveCell (n, w[n], cursor);
                moved = true;
            }
        if (moved)
            settleCell (cursor);
    }

    /** The current at a point this region, the cursor's region, claims
        (its cell moved when the point left it). */
    double readInside (double ak, double ap, double ag, QNTriodeTableCursor& cursor) const noexcept
    {
        placeCursor (ak, ap, ag, cursor);
        return readInCell (ak, ap, ag, cursor);
    }

    /** The current at a point in the cursor's cell. */
    __attribute__ ((always_inline)) double readInCell (double ak, double ap, double ag, const QNTriodeTableCursor& cursor) const noexcept
    {
        const double dl[3] = { ak - cursor.lower[0], ap - cursor.lower[1], ag - cursor.lower[2] };
        const double dh[3] = { cursor.upper[0] - ak, cursor.upper[1] - ap, cursor.upper[2] - ag };
        return cursor.norm * blend (cursor.corner, dl, dh);
    }

    /** After the cursor's cell moved: its lowest corner and its normalisation. Normalised by
        the cell's own widths rather than the nominal steps: the float axis values differ
        from min + k step by up to an ulp, which would otherwise bias the result by up to
        1e-5 relative. The widths' inverses are kept per axis, so that a move costs no division. */
    __attribute__ ((always_inline)) void settleCell (QNTriodeTableCursor& cursor) const noexcept
    {
        cursor.cellClaimed = cursor.claimedOnAxis[0] & cursor.claimedOnAxis[1] & cursor.claimedOnAxis[2];
        cursor.corner = point (cursor.cell[0], cursor.cell[1], cursor.cell[2]);
        cursor.norm = cursor.inverseWidth[0] * cursor.inverseWidth[1] * cursor.inverseWidth[2];
    }

    /** The value at (i, j, k), as a pointer into the values. */
    __attribute__ ((always_inline)) const float* point (int i, int j, int k) const noexcept
    {
        return values.begin() + (size_t) i * cathodeStride + (size_t) j * plateStride + (size_t) k;
    }

    /** Sets the claim (claims()) on every axis, with the cells' claimed flags. */
    void setClaim (const double (&low)[3], const double (&high)[3]) noexcept;

    /** What a cursor takes on moving to a cell on an axis: the cell's bounds (as
        axisValues give them), 1 / its width, and whether the region's claim on
        that axis holds the whole cell. */
    struct CellOnAxis
    {
        double lower, upper, inverseWidth;
        bool claimed;
    };

    QNTriodeRegionAxes axes;
    float invStep[3];
    double minimumOf[3], invStepOf[3]; ///< axes.minimum and invStep, widened once
    double normalisation;             ///< 1 / (step1 step2 step3)
    std::vector<float> axisValues[3]; ///< minimum + k step per axis
    /** Per axis, its cells 0 .. lastCell. */
    std::vector<CellOnAxis> cells[3];
    QNTableValues values;
    /** Per axis, the lowest and the highest value the region claims (claims()):
        set by the table's tree once it holds all its regions; empty (+inf, -inf)
        until then. */
    double claimLow[3], claimHigh[3];
    size_t plateStride, cathodeStride; ///< N3 and N2 N3: the step between values along each axis
    int lastCell[3];                   ///< per axis, the highest cell (0 with a single point)
    double lastCellOf[3];              ///< lastCell, widened once
};

/** A node of a table's region tree. Level 0 (the root) splits the cathode axis,
    level 1 the plate axis, level 2 the grid axis; level-3 nodes hold a region.
    Children are kept sorted by lower bound.

    Threading: built on one thread, then immutable; any number of stages on any
    threads read it, each with its own QNTriodeTableCursor. */
class interpolator3d_node
{
public:
    explicit interpolator3d_node (int nodeLevel = 0, float lo = 0.0f, float hi = 0.0f, float nodeStep = 0.0f)
        : lower (lo), upper (hi), step (nodeStep), level (nodeLevel)
    {
    }

    /** Adds the regions in turn, reusing nodes with exactly the same bounds; a
        region with the same bounds as one already held replaces it. On the
        root, every region's claim (triodecc_d3_interpolator::claims) is then
        set again, once. */
    void addInterpolators (std::vector<std::unique_ptr<triodecc_d3_interpolator>> regions);

    /** The child whose range holds v strictly (a value within float tolerance of a
        boundary belongs to no child), or -1. */
    static int findNode (const std::vector<std::unique_ptr<interpolator3d_node>>& children, int last, float v) noexcept;

    /** The region holding (cathode, plate, grid), or nullptr. */
    const triodecc_d3_interpolator* find (float k, float p, float g) const noexcept;

    /** Trilinear look-up: true and the current in i when a region holds the point. */
    bool lookup (double ak, double ap, double ag, QNTriodeTableCursor& cursor, double& i) const noexcept;

    bool empty() const noexcept { return children.empty() && table == nullptr; }
    /** Number of regions below this node. */
    int regionCount() const noexcept;
    /** Bytes of table values below this node. */
    size_t valueBytes() const noexcept;

    float lower, upper, step;
    std::vector<std::unique_ptr<interpolator3d_node>> children;
    std::unique_ptr<triodecc_d3_interpolator> table;
    int level;

private:
    void addBelow (std::unique_ptr<triodecc_d3_interpolator> region);
    /** Sets the claims of the regions below this node, whose ancestors' claims on
        the axes above it are low .. high. */
    void setClaims (double (&low)[3], double (&high)[3]) noexcept;

    /** lookup() for a point the cursor's region does not claim: finds the region and the cell. */
    bool lookupElsewhere (double ak, double ap, double ag, QNTriodeTableCursor& cursor, double& i) const noexcept;
};

inline bool interpolator3d_node::lookup (double ak, double ap, double ag, QNTriodeTableCursor& cursor, double& i) const noexcept
{
    // A point the region used last claims is the one find() would give it:
    // the tree need not be searched.
    const auto* region = cursor.region;
    if (region != nullptr && triodecc_d3_interpolator::staysInCell (ak, ap, ag, cursor))
    {
        i = region->readInCell (ak, ap, ag, cursor);
        return true;
    }
    if (region == nullptr || ! region->claims (ak, ap, ag))
        return lookupElsewhere (ak, ap, ag, cursor, i);
    i = region->readInside (ak, ap, ag, cursor);
    return true;
}
