#include "CMModel.h"
#include "QNFastMath.h"
#include "QNVectorOps.h"

#include <cmath>
#include <map>
#include <mutex>

float CMModel::minValue_ = 0.001f;

namespace
{
/** The starting table of a clipper at threshold t. An instrument builds dozens
    of clippers at a handful of thresholds, and each table takes thousands of
    root findings: a table is made once per threshold and copied after that.
    The few thresholds the code builds with are kept; others are made afresh. */
std::unique_ptr<QNLookupTable> startingTable (float t, AmpUtilities::PivotPointCollection& curve)
{
    static std::mutex lock;
    static std::map<float, std::unique_ptr<const QNLookupTable>> made;
    constexpr size_t mostKept = 64;

    const std::lock_guard<std::mutex> guard (lock);
    if (auto found = made.find (t); found != made.end())
        return std::make_unique<QNLookupTable> (*found->second);
    auto table = curve.genLKTable();
    if (made.size() < mostKept)
        made.emplace (t, std::make_unique<const QNLookupTable> (*table));
    return table;
}
} // namespace

CMModel::CMModel (float t, float)
{
    threshold.setCurrentAndTargetValue (QNVectorOps::dbToGain (t));
    curve.addPoint ({ -60.0f, -60.0f });
    curve.addPoint ({ t, t });
    curve.addPoint ({ 0.0f, t });
    if (t < 0.0f)
    {
        active.store (true);
        curve.generator.updatePivotPoints (curve.points);
        current = startingTable (t, curve);
        newest = std::make_unique<QNLookupTable> (*current);
    }
    clipLevel.store (QNVectorOps::dbToGain (t));
}

CMModel::~CMModel() = default;

double CMModel::tableGain (const QNLookupTable& table, double level) noexcept
{
    const auto size = (long) table.values.size();
    if (size == 0)
        return 1.0;
    long i = (long) std::floor ((level - table.firstX) * table.inverseStep);
    if (i < size - 1)
    {
        if (i < 0)
            i = 0;
        const double xi = table.firstX + (double) i * table.step;
        return table.inverseStep * ((xi + table.step - level) * table.values[(size_t) i]
                                     + (level - xi) * table.values[(size_t) i + 1]);
    }
    return table.values[(size_t) size - 1];
}

double CMModel::curveGainAt (double level)
{
    const std::lock_guard<QNRecursiveMutex> guard (mutex);
    return newest != nullptr ? tableGain (*newest, level) : 1.0;
}

void CMModel::setThreshold (float t)
{
    if (std::isnan (t))
        return;
    if (t >= 0.0f)
    {
        active.store (false);
        clipLevel.store (1.0f);
        return;
    }
    t = std::max (t, -59.9f); // the curve's corner must stay inside its range
    curve.movePoint (1, { t, t }, false);
    curve.movePoint (2, { 0.0f, t }, true);
    auto table = curve.genLKTable();
    auto copy = std::make_unique<QNLookupTable> (*table);

    std::unique_ptr<QNLookupTable> toFree1, toFree2;
    {
        const std::lock_guard<QNRecursiveMutex> guard (mutex);
        toFree1 = std::move (pending);
        toFree2 = std::move (retired);
        pending = std::move (table);
        newest = std::move (copy);
        hasPending.store (true);
        clipLevel.store (QNVectorOps::dbToGain (t));
        active.store (true);
    }
    // toFree1 / toFree2 are released here, on this thread, outside the lock.
}

void CMModel::takePendingTable() noexcept
{
    if (! hasPending.load (std::memory_order_acquire))
        return;
    std::unique_lock<QNRecursiveMutex> lock (mutex, std::try_to_lock);
    if (! lock.owns_lock() || retired != nullptr)
        return; // try again next block
    retired = std::move (current);
    current = std::move (pending);
    hasPending.store (false);
}

void CMModel::processChannel (int n, float* x, float clip) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float s = x[i];
        const float a = std::abs (s);
        float level = a > 0.0f ? QNFastMath::decibels (a) : -100.0f;
        if (level < -100.0f)
            level = -100.0f;
        if (level >= 0.0f)
            x[i] = s > 0.0f ? clip : -clip;
        else if (level > -60.0f)
            x[i] = (float) ((double) s * currentGain ((double) level));
    }
}

void CMModel::process (int n, float* samples)
{
    takePendingTable();
    if (! active.load (std::memory_order_relaxed) || n <= 0)
        return;
    processChannel (n, samples, clipLevel.load (std::memory_order_relaxed));
}

void CMModel::process (int n, float* const* channels)
{
    takePendingTable();
    if (! active.load (std::memory_order_relaxed) || n <= 0)
        return;
    const float clip = clipLevel.load (std::memory_order_relaxed);
    processChannel (n, channels[0], clip);
    processChannel (n, channels[1], clip);
}
