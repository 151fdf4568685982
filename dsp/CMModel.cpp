#include "CMModel.h"
#include "QNFastMath.h"
#include "QNVectorOps.h"

#include <algorithm>
#include <cmath>
#include <mutex>

float CMModel::minValue_ = 0.001f;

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
        current = curve.genLKTable();
        newest = std::make_unique<QNLookupTable> (*current);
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
    // Four samples at a time without branches: the level of each (the same
    // value as decibels(float)), the table's gain at it, and a choice per
    // sample between the clip level (0 dB and above), the table (above
    // -60 dB) and the sample itself.
    namespace fm = QNFastMath;
    const QNLookupTable* table = current.get();
    const bool withTable = table != nullptr && table->values.size() >= 2;
    const double lastIndex = withTable ? (double) table->values.size() - 2.0 : 0.0;
    const fm::Float4 high = fm::splat (clip), low = fm::splat (-clip);
    for (int i = 0; i < n; i += 4)
    {
        const int k = std::min (4, n - i);
        float lanes[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        for (int j = 0; j < k; ++j)
            lanes[j] = x[i + j];
        const fm::Float4 s = fm::load4 (lanes);
        const fm::Float4 a = fm::abs (s);
        fm::Float4 level = fm::select (a > fm::splat (0.0f), 6.02059991f * fm::log2 (a), fm::splat (-100.0f));
        level = fm::select (level < fm::splat (-100.0f), fm::splat (-100.0f), level);

        alignas (16) float shaped[4];
        for (int j = 0; j < 4; ++j)
        {
            double gain = 1.0;
            if (withTable)
            {
                // Inside (-60, 0) dB the position lies inside the table and its
                // integer part is the floor; other lanes are not kept.
                const double levelDb = (double) level[j];
                const double position = std::min (std::max ((levelDb - table->firstX) * table->inverseStep, 0.0), lastIndex);
                const auto index = (size_t) position;
                const double xi = table->firstX + (double) index * table->step;
                gain = table->inverseStep * ((xi + table->step - levelDb) * table->values[index]
                                             + (levelDb - xi) * table->values[index + 1]);
            }
            shaped[j] = (float) ((double) lanes[j] * gain);
        }
        fm::Float4 y = fm::select (level > fm::splat (-60.0f), fm::load4 (shaped), s);
        y = fm::select (level >= fm::splat (0.0f), fm::select (s > fm::splat (0.0f), high, low), y);
        fm::store4 (lanes, y);
        for (int j = 0; j < k; ++j)
            x[i + j] = lanes[j];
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
