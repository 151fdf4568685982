#include "interpolator3d_node.h"

#include <algorithm>
#include <cmath>
#include <limits>

QNTriodeRegionAxes::QNTriodeRegionAxes (const wdf_variables_ranges_of_triodecc& r)
{
    const float lo[3] = { r.kMin, r.pMin, r.gMin };
    const float hi[3] = { r.kMax, r.pMax, r.gMax };
    const float st[3] = { r.kStep, r.pStep, r.gStep };
    for (int a = 0; a < 3; ++a)
    {
        const float steps = std::round ((hi[a] - lo[a]) / st[a]);
        count[a] = (int) steps + 1;
        minimum[a] = lo[a];
        maximum[a] = hi[a];
        step[a] = count[a] > 1 ? (hi[a] - lo[a]) / (float) (count[a] - 1) : 0.0f;
    }
}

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
        const auto& a = axisValues[n];
        const bool inner = a.size() >= 3;
        insideLow[n] = inner ? (double) a[1] : std::numeric_limits<double>::infinity();
        insideHigh[n] = inner ? (double) a[a.size() - 2] : -std::numeric_limits<double>::infinity();
    }
    for (int n = 0; n < 3; ++n)
    {
        lastCell[n] = std::max (0, axes.count[n] - 2);
        const auto& a = axisValues[n];
        inverseWidths[n].resize ((size_t) lastCell[n] + 1);
        for (size_t c = 0; c < inverseWidths[n].size(); ++c)
            inverseWidths[n][c] = 1.0 / ((double) a[std::min (c + 1, a.size() - 1)] - (double) a[c]);
    }
    plateStride = (size_t) axes.count[2];
    cathodeStride = (size_t) axes.count[1] * (size_t) axes.count[2];
}

void interpolator3d_node::addInterpolator (std::unique_ptr<triodecc_d3_interpolator> region)
{
    if (level == 3)
    {
        table = std::move (region);
        return;
    }
    const auto& ax = region->axes;
    const float lo = ax.minimum[level], hi = ax.maximum[level];
    for (auto& c : children)
        if (c->lower == lo && c->upper == hi)
            return c->addInterpolator (std::move (region));

    auto child = std::make_unique<interpolator3d_node> (level + 1, lo, hi, ax.count[level] > 1 ? ax.step[level] : std::nanf (""));
    auto* raw = child.get();
    children.push_back (std::move (child));
    std::stable_sort (children.begin(), children.end(), [] (const auto& x, const auto& y) { return x->lower < y->lower; });
    raw->addInterpolator (std::move (region));
}

int interpolator3d_node::findNode (const std::vector<std::unique_ptr<interpolator3d_node>>& c, int last, float v) noexcept
{
    if (last < 0)
        return -1;
    auto tol = [v] (float p) { return std::max (std::abs (p), std::abs (v)) * 1.1920928955078125e-7f; };
    auto inside = [&] (int n) { return v - c[(size_t) n]->lower > tol (c[(size_t) n]->lower)
                                       && c[(size_t) n]->upper - v > tol (c[(size_t) n]->upper); };
    if (! (v >= c[0]->lower) || ! (v <= c[(size_t) last]->upper))
        return -1;
    int lo = 0, hi = last;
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
    if (cur.region != region)
    {
        cur.region = region;
        for (int n = 0; n < 3; ++n)
        {
            cur.cell[n] = 0;
            cur.lower[n] = region->axisValues[n][0];
            cur.upper[n] = region->axisValues[n][std::min<size_t> (1, region->axisValues[n].size() - 1)];
            cur.inverseWidth[n] = region->inverseWidths[n][0];
        }
        region->settleCell (cur);
    }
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
    size_t n = table != nullptr ? table->values.size() * sizeof (float) : 0;
    for (auto& c : children)
        n += c->valueBytes();
    return n;
}
