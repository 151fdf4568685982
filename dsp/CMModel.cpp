#include "CMModel.h"
#include "QNFastMath.h"
#include "QNVectorOps.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

float CMModel::minValue_ = 0.001f;

namespace
{
/** The starting table of a clipper at threshold t. An instrument builds dozens
    of clippers at a handful of thresholds, and each table takes thousands of
    root findings: a table is made once per threshold and shared after that
    (a table never changes once made). The few thresholds the code builds with
    are kept; others are made afresh. */
std::shared_ptr<const QNLookupTable> startingTable (float t, AmpUtilities::PivotPointCollection& curve)
{
    static std::mutex lock;
    static std::map<float, std::shared_ptr<const QNLookupTable>> made;
    constexpr size_t mostKept = 64;

    const std::lock_guard<std::mutex> guard (lock);
    if (auto found = made.find (t); found != made.end())
        return found->second;
    std::shared_ptr<const QNLookupTable> table = curve.genLKTable();
    if (made.size() < mostKept)
        made.emplace (t, table);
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
        newest = current;
    }
    clipLevel.store (QNVectorOps::dbToGain (t));
}

CMModel::~CMModel() = default;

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
    std::shared_ptr<const QNLookupTable> table = curve.genLKTable();

    std::shared_ptr<const QNLookupTable> toFree1, toFree2, toFree3;
    {
        const std::lock_guard<QNRecursiveMutex> guard (mutex);
        toFree1 = std::move (pending);
        toFree2 = std::move (retired);
        toFree3 = std::move (newest);
        newest = table;
        pending = std::move (table);
        hasPending.store (true);
        clipLevel.store (QNVectorOps::dbToGain (t));
        active.store (true);
    }
    // The tables let go are released here, on this thread, outside the lock.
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
    // Levels four at a time (the same values as decibels(float) per sample),
    // then the table per sample.
    namespace fm = QNFastMath;
    constexpr int chunk = 64;
    alignas (16) float levels[chunk];
    for (int start = 0; start < n; start += chunk)
    {
        const int m = std::min (chunk, n - start);
        float* s = x + start;
        for (int i = 0; i < m; i += 4)
        {
            float lanes[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
            const int k = std::min (4, m - i);
            if (k < 4)
                for (int j = 0; j < k; ++j)
                    lanes[j] = s[i + j];
            const fm::Float4 a = fm::abs (k == 4 ? fm::load4 (s + i) : fm::load4 (lanes));
            fm::Float4 level = fm::select (a > fm::splat (0.0f), 6.02059991f * fm::log2 (a), fm::splat (-100.0f));
            level = fm::select (level < fm::splat (-100.0f), fm::splat (-100.0f), level);
            fm::store4 (levels + i, level);
        }
        for (int i = 0; i < m; ++i)
        {
            const float level = levels[i];
            if (level >= 0.0f)
                s[i] = s[i] > 0.0f ? clip : -clip;
            else if (level > -60.0f)
                s[i] = (float) ((double) s[i] * currentGain ((double) level));
        }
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
