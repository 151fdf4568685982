/*
 * Sets up interpolation tables over the axes k, p and g and files them in a tree that splits on
 * one axis per level, with the tables at level 3. On the root, addInterpolators() inserts the
 * regions and then lets setClaims() work out, per table, the range of doubles for which the search
 * is bound to end there; grid cells wholly inside that range are marked claimed. For other points
 * lookupElsewhere() searches the tree and reads from the region found, through a cursor that keeps
 * the region between calls. Claims depend on neighbouring nodes, so they are set only once the
 * regions are in.
 */
#include "interpolator3d_node.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

QNTriodeRegionAxes::QNTriodeRegionAxes (const wdf_variables_ranges_of_triodecc& r)
{
    const float lo[3] = { r.kMin, r.pMin, r.gMin };
    const float hi[3] = { r.kMax, r.pMax, r.gMax };
    const float st[3] = { r.kStep, r.pStep, r.gStep };
    for (int a = 0; a < 3; ++a)
    {
        // The span is rounded to whole steps and the step then recomputed, so that the last point
        // falls on the maximum: 0 to 1 by 0.3 gives 3 steps, 4 points and a step of 0.3333.
        const float steps = std::round ((hi[a] - lo[a]) / st[a]);
        count[a] = (int) steps + 1;
        minimum[a] = lo[a];
        maximum[a] = hi[a];
        step[a] = count[a] > 1 ? (hi[a] - lo[a]) / (float) (count[a] - 1) : 0.0f;
    }
}

// Bounds come as a minimum and maximum pair per axis, in the order k, p, g.
QNTriodeRegionAxes::QNTriodeRegionAxes (const int counts[3], const float bounds[6])
{
    for (int a = 0; a < 3; ++a)
    {
        count[a] = counts[a];
        minimum[a] = bounds[2 * a];
        maximum[a] = bounds[2 * a + 1];
        step[a] = count[a] > 1 ? (maximum[a] - minimum[a]) / (float) (count[a] - 1) : 0.0f;
    }
}

triodecc_d3_interpolator::triodecc_d3_interpolator (const QNTriodeRegionAxes& a, QNTableValues v)
    : axes (a), values (std::move (v))
{
    jassert ((long long) values.size() == axes.points());
    for (int n = 0; n < 3; ++n)
    {
        invStep[n] = axes.step[n] != 0.0f ? 1.0f / axes.step[n] : 0.0f;
        axisValues[n].resize ((size_t) axes.count[n]);
        for (int k = 0; k < axes.count[n]; ++k)
            axisValues[n][(size_t) k] = axes.value (n, k);
    }
    normalisation = 1.0 / (double) (axes.step[0] * axes.step[1] * axes.step[2]);
    for (int n = 0; n < 3; ++n)
    {
        minimumOf[n] = (double) axes.minimum[n];
        invStepOf[n] = (double) invStep[n];
        // An axis of n points has n - 1 cells, so the last index is n - 2; a single point still
        // gets one cell.
        lastCell[n] = std::max (0, axes.count[n] - 2);
        lastCellOf[n] = (double) lastCell[n];
        const auto& a = axisValues[n];
        cells[n].resize ((size_t) lastCell[n] + 1);
        for (size_t c = 0; c < cells[n].size(); ++c)
        {
            auto& cell = cells[n][c];
            cell.lower = (double) a[c];
            cell.upper = (double) a[std::min (c + 1, a.size() - 1)];
            cell.inverseWidth = 1.0 / (cell.upper - cell.lower);
            cell.claimed = false;
        }
    }
    // The g axis varies fastest: with counts 4, 5, 6 a step along p skips 6 values and a step
    // along k skips 30.
    plateStride = (size_t) axes.count[2];
    cathodeStride = (size_t) axes.count[1] * (size_t) axes.count[2];
    // An empty range (low above high) leaves all cells unclaimed until the tree sets a real one.
    const double none[3] = { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::infinity() };
    const double noneHigh[3] = { -none[0], -none[1], -none[2] };
    setClaim (none, noneHigh);
}

void triodecc_d3_interpolator::setClaim (const double (&low)[3], const double (&high)[3]) noexcept
{
    for (int n = 0; n < 3; ++n)
    {
        claimLow[n] = low[n];
        claimHigh[n] = high[n];
        // A cell that only partly overlaps the range stays unclaimed, since some of its points
        // could belong elsewhere.
        for (auto& cell : cells[n])
            cell.claimed = cell.lower >= claimLow[n] && cell.upper <= claimHigh[n];
    }
}

namespace
{
    /** Single-precision values as unsigned keys in the same order (-0 just below +0). */
    std::uint32_t keyOf (float f) noexcept
    {
        // Negative values have all bits flipped and the others get the top bit set, so
        // neighbouring floats have neighbouring keys and can be bisected as integers: -1 gives
        // 0x407fffff, 1 gives 0xbf800000.
        std::uint32_t u;
        std::memcpy (&u, &f, sizeof u);
        return (u & 0x80000000u) != 0 ? ~u : (u | 0x80000000u);
    }

    float floatOf (std::uint32_t key) noexcept
    {
        const std::uint32_t u = (key & 0x80000000u) != 0 ? (key & 0x7fffffffu) : ~key;
        float f;
        std::memcpy (&f, &u, sizeof f);
        return f;
    }

    /** The lowest double that rounds to single precision at or above lo. */
    double lowestRoundingUpTo (float lo) noexcept
    {
        const float below = std::nextafter (lo, -std::numeric_limits<float>::infinity());
        if (! std::isfinite (below))
            return (double) lo;
        // Halfway ties round to the even neighbour, so the midpoint belongs to lo only if it
        // converts to lo; otherwise the next double up is the first that does. For lo = 1 the
        // midpoint itself qualifies.
        const double half = 0.5 * ((double) below + (double) lo); // exact in double
        return (float) half == lo ? half : std::nextafter (half, std::numeric_limits<double>::infinity());
    }

    /** The highest double that rounds to single precision at or below hi. */
    double highestRoundingDownTo (float hi) noexcept
    {
        const float above = std::nextafter (hi, std::numeric_limits<float>::infinity());
        if (! std::isfinite (above))
            return (double) hi;
        const double half = 0.5 * ((double) hi + (double) above);
        return (float) half == hi ? half : std::nextafter (half, -std::numeric_limits<double>::infinity());
    }
} // namespace

void interpolator3d_node::addInterpolators (std::vector<std::unique_ptr<triodecc_d3_interpolator>> regions)
{
    for (auto& region : regions)
        addBelow (std::move (region));
    // Claims need the ranges of all three axes, which are gathered on the way down from the root.
    if (level != 0)
        return;
    double low[3], high[3];
    setClaims (low, high);
}

void interpolator3d_node::setClaims (double (&low)[3], double (&high)[3]) noexcept
{
    if (level == 3)
    {
        // By now the three levels above have each filled in their own axis.
        if (table != nullptr)
            table->setClaim (low, high);
        return;
    }
    if (level < 0 || level > 2)
        return;
    // The values for which findNode gives child m form one run of single-precision
    // values strictly inside the child's bounds (less a rounding tolerance at each
    // end): its ends are found by bisection from the child's middle outwards. A
    // child whose run is not as expected claims nothing (its points are searched).
    const int last = (int) children.size() - 1;
    for (int m = 0; m <= last; ++m)
    {
        const auto& c = *children[(size_t) m];
        auto gives = [&] (std::uint32_t key) { return findNode (children, last, floatOf (key)) == m; };
        const float middle = c.lower + 0.5f * (c.upper - c.lower);
        // The search starts from a key inside the child and one just beyond each bound; unless
        // findNode() accepts the first and refuses the other two, there is no edge to bisect.
        std::uint32_t in = keyOf (middle), outLow = keyOf (c.lower) - 1, outHigh = keyOf (c.upper) + 1;
        bool claimed = std::isfinite (c.lower) && std::isfinite (c.upper) && gives (in) && ! gives (outLow) && ! gives (outHigh);
        float lo = 0.0f, hi = 0.0f;
        if (claimed)
        {
            std::uint32_t a = outLow, b = in;
            // Throughout, b is accepted and a is refused; when they are adjacent, b is the lowest
            // accepted float.
            while (b - a > 1)
            {
                const std::uint32_t k = a + (b - a) / 2;
                (gives (k) ? b : a) = k;
            }
            lo = floatOf (b);
            // The upper edge swaps the roles: a is accepted and b refused.
            a = in, b = outHigh;
            while (b - a > 1)
            {
                const std::uint32_t k = a + (b - a) / 2;
                (gives (k) ? a : b) = k;
            }
            hi = floatOf (a);
        }
        // Lookups round their doubles to float before searching, so the range is widened to the
        // doubles that round into it.
        low[level] = claimed ? lowestRoundingUpTo (lo) : std::numeric_limits<double>::infinity();
        high[level] = claimed ? highestRoundingDownTo (hi) : -std::numeric_limits<double>::infinity();
        children[(size_t) m]->setClaims (low, high);
    }
}

void interpolator3d_node::addBelow (std::unique_ptr<triodecc_d3_interpolator> region)
{
    if (level == 3)
    {
        // A later region with the same bounds on all axes replaces the earlier table.
        table = std::move (region);
        return;
    }
    const auto& ax = region->axes;
    // Regions share a node only if their bounds on this axis are exactly equal.
    const float lo = ax.minimum[level], hi = ax.maximum[level];
    for (auto& c : children)
        if (c->lower == lo && c->upper == hi)
            return c->addBelow (std::move (region));

    // A NaN step marks an axis with a single point, which findNode() treats separately.
    auto child = std::make_unique<interpolator3d_node> (level + 1, lo, hi, ax.count[level] > 1 ? ax.step[level] : std::nanf (""));
    auto* raw = child.get();
    children.push_back (std::move (child));
    // findNode() bisects on the lower bounds, so the children must stay sorted; raw remains valid
    // because only the owning pointers move.
    std::stable_sort (children.begin(), children.end(), [] (const auto& x, const auto& y) { return x->lower < y->lower; });
    raw->addBelow (std::move (region));
}

int interpolator3d_node::findNode (const std::vector<std::unique_ptr<interpolator3d_node>>& c, int last, float v) noexcept
{
    if (last < 0)
        return -1;
    // The tolerance is relative to the larger magnitude, about 0.000012 near 100, so a value on a
    // shared bound belongs to neither neighbour.
    auto tol = [v] (float p) { return std::max (std::abs (p), std::abs (v)) * 1.1920928955078125e-7f; };
    auto inside = [&] (int n) { return v - c[(size_t) n]->lower > tol (c[(size_t) n]->lower)
                                       && c[(size_t) n]->upper - v > tol (c[(size_t) n]->upper); };
    // Written as negated comparisons so that a NaN value is refused too.
    if (! (v >= c[0]->lower) || ! (v <= c[(size_t) last]->upper))
        return -1;
    int lo = 0, hi = last;
    // Narrows to two adjacent candidates: for children 0-1, 1-2 and 2-3, the value 1.5 moves lo to
    // 1 and leaves hi at 2, and inside() then picks child 1.
    while (hi > lo + 1)
    {
        const int m = (lo + hi) / 2;
        if (v - c[(size_t) m]->lower > tol (c[(size_t) m]->lower))
            lo = m;
        else
            hi = m;
        if (v < c[(size_t) lo]->lower || v > c[(size_t) hi]->upper)
            return -1;
    }
    if (inside (lo))
        return lo;
    if (hi == lo + 1)
        return inside (hi) ? hi : -1;
    // Reached with a lone child: a single-point axis has no interior, so a value that passed the
    // bounds test is accepted.
    if (lo == hi && std::isnan (c[(size_t) lo]->step))
        return lo;
    return -1;
}

const triodecc_d3_interpolator* interpolator3d_node::find (float k, float p, float g) const noexcept
{
    const float v[3] = { k, p, g };
    const interpolator3d_node* node = this;
    for (int l = 0; l < 3; ++l)
    {
        // The axis order must match the levels of addBelow(). Only the chosen branch is followed,
        // so a miss further down ends the search.
        const int n = findNode (node->children, (int) node->children.size() - 1, v[l]);
        if (n < 0)
            return nullptr;
        node = node->children[(size_t) n].get();
    }
    return node->table.get();
}

bool interpolator3d_node::lookupElsewhere (double ak, double ap, double ag, QNTriodeTableCursor& cur,
                                           double& result) const noexcept
{
    const auto* region = find ((float) ak, (float) ap, (float) ag);
    if (region == nullptr)
        return false;
    // A cell index from another region means nothing here, so each axis restarts at cell 0 before
    // settling. Without a region, the cursor and result stay untouched.
    if (cur.region != region)
    {
        cur.region = region;
        for (int n = 0; n < 3; ++n)
            region->takeCell (n, 0, cur);
        region->settleCell (cur);
    }
    // The region is chosen in single precision, but the read uses the full doubles.
    result = region->readInside (ak, ap, ag, cur);
    return true;
}

int interpolator3d_node::regionCount() const noexcept
{
    int n = table != nullptr ? 1 : 0;
    for (auto& c : children)
        n += c->regionCount();
    return n;
}

size_t interpolator3d_node::valueBytes() const noexcept
{
    // Counts the table values alone, not the axis points or cells.
    size_t n = table != nullptr ? table->values.size() * sizeof (float) : 0;
    for (auto& c : children)
        n += c->valueBytes();
    return n;
}
