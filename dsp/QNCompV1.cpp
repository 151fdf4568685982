#include "QNCompV1.h"

#include <algorithm>
#include <cmath>
#include <mutex>

CompHistory::CompHistory (int maxBlock)
    : gainReduction (44100.0f, -70.0f, 75.0f),
      inputLeft (44100.0f, -70.0f, 75.0f, -70.0f),
      inputRight (44100.0f, -70.0f, 75.0f, -70.0f),
      outputLeft (44100.0f, -70.0f, 75.0f, -70.0f),
      outputRight (44100.0f, -70.0f, 75.0f, -70.0f)
{
    ensureSize (maxBlock);
    duePositions.reserve ((size_t) maxBlock);
}

void CompHistory::ensureSize (int n)
{
    if ((int) gains.size() >= n)
        return;
    for (auto* v : { &inputLefts, &inputRights, &outputLefts, &outputRights, &gains })
        v->resize ((size_t) n);
    if ((int) duePositions.capacity() < n)
        duePositions.reserve ((size_t) n);
}

void CompHistory::updateHistoryStereo (int n) noexcept
{
    channelCount.store (2);
    duePositions.clear();
    inputLeft.checkAndInsert (n, duePositions);
    // Each value takes the peaks (and the smallest gain) of the samples up to
    // and including the sample at which it falls due.
    int start = 0;
    auto feedUpTo = [this, &start] (int end) {
        const int m = end - start;
        if (m <= 0)
            return;
        using V = juce::FloatVectorOperations;
        inputLeft.feed (V::findMaximum (inputLefts.data() + start, m));
        inputRight.feed (V::findMaximum (inputRights.data() + start, m));
        outputLeft.feed (V::findMaximum (outputLefts.data() + start, m));
        outputRight.feed (V::findMaximum (outputRights.data() + start, m));
        gainReduction.feed (V::findMinimum (gains.data() + start, m));
        start = end;
    };
    for (int due : duePositions)
    {
        feedUpTo (due + 1);
        inputLeft.insert();
        inputRight.insert();
        outputLeft.insert();
        outputRight.insert();
        gainReduction.insert();
    }
    feedUpTo (n);
}

//==============================================================================
QNCompressorV1::QNCompressorV1()
    : curve (-60.0f, 0.0f, -60.0f, 0.0f, 0.05f, 0.0f)
{
    manualRelease.setAttack (attackMs);
    manualRelease.setRelease (releaseMs);
    autoRelease.setAttack (attackMs);
    autoRelease.releaseStage.setTc (5000.0);
    peakDetector.setAttack (detectorAttackMs);
    peakDetector.setRelease (detectorReleaseMs);
    rmsDetector.setAttack (detectorAttackMs);
    rmsDetector.setRelease (detectorReleaseMs);
    curve.setPoints ({ { -60.0f, -60.0f }, { threshold, threshold }, { 0.0f, threshold - threshold / ratio } });
    handOver (curve.genLKTable());
}

QNCompressorV1::~QNCompressorV1() = default;

bool QNCompressorV1::installPendingTable() noexcept
{
    if (! pendingWaiting.load())
        return false;
    std::unique_lock<QNRecursiveMutex> guard (tableLock, std::try_to_lock);
    if (! guard.owns_lock() || pendingTable == nullptr)
        return false;
    // The replaced table waits for a builder to free it; with no free place the
    // current one stays until the next block.
    if (currentTable != nullptr)
    {
        auto slot = std::find_if (retiredTables.begin(), retiredTables.end(), [] (const auto& t) { return t == nullptr; });
        if (slot == retiredTables.end())
            return false;
        *slot = std::move (currentTable);
    }
    currentTable = std::move (pendingTable);
    tableStart = currentTable->firstX;
    pendingWaiting.store (false);
    return true;
}

void QNCompressorV1::handOver (std::unique_ptr<QNLookupTable> table)
{
    std::array<std::unique_ptr<QNLookupTable>, maxRetired> toFree;
    {
        const std::lock_guard<QNRecursiveMutex> guard (tableLock);
        std::swap (pendingTable, table); // a table that was never installed leaves with `table`
        for (size_t i = 0; i < retiredTables.size(); ++i)
            toFree[i] = std::move (retiredTables[i]);
        pendingWaiting.store (pendingTable != nullptr);
    }
    // Freed outside the lock.
}

void QNCompressorV1::freeRetiredTables()
{
    std::array<std::unique_ptr<QNLookupTable>, maxRetired> toFree;
    const std::lock_guard<QNRecursiveMutex> guard (tableLock);
    for (size_t i = 0; i < retiredTables.size(); ++i)
        toFree[i] = std::move (retiredTables[i]);
}

void QNCompressorV1::setAttack (float ms) noexcept
{
    attackMs = ms;
    manualRelease.setAttack (ms);
    autoRelease.setAttack (ms);
}

void QNCompressorV1::setRelease (float ms) noexcept
{
    releaseMs = ms;
    manualRelease.setRelease (ms);
}

void QNCompressorV1::setDetectorAttack (float ms) noexcept
{
    detectorAttackMs = ms;
    peakDetector.setAttack (ms);
    rmsDetector.attackStage.setTc (ms);
}

void QNCompressorV1::setDetectorRelease (float ms) noexcept
{
    detectorReleaseMs = ms;
    peakDetector.setRelease (ms);
    rmsDetector.releaseStage.setTc (ms);
}

void QNCompressorV1::setMakeupDb (float db) noexcept
{
    makeupDb = db;
    makeupGain = db > -100.0f ? (double) std::pow (10.0f, db / 20.0f) : 0.0;
}

void QNCompressorV1::setSampleRate (double fs) noexcept
{
    sampleRate = fs;
    manualRelease.setSampleRate (fs);
    peakDetector.setSampleRate (fs);
    rmsDetector.setSampleRate (fs);
    crestSmoother.setSampleRate (fs);
    autoRelease.setSampleRate (fs);
    autoGainFollower.setSampleRate (fs);
}

void QNCompressorV1::updateCurveAndTable()
{
    const double t = threshold, r = ratio;
    autoGainOffset.store (0.5 * t * (1.0 - 1.0 / r));
    auto points = curve.points;
    if (points.size() != 3)
        points.assign (3, PivotPoint {});
    points[0] = { -60.0f, -60.0f };
    points[1] = { threshold, threshold };
    points[2] = { 0.0f, threshold - threshold / ratio };
    curve.setPoints (points);
    handOver (curve.genLKTable());
}

bool QNCompressorV1::setThreshold (float db)
{
    if (std::abs ((double) db - (double) threshold) <= 0.01)
        return false;
    threshold = db;
    updateCurveAndTable();
    return true;
}

bool QNCompressorV1::setRatio (float r)
{
    if (std::abs ((double) r - (double) ratio) <= 0.01)
        return false;
    ratio = r;
    updateCurveAndTable();
    return true;
}

void QNCompressorV1::setSoftKnee (bool on)
{
    if (on == softKnee)
        return;
    softKnee = on;
    knee = on ? 0.5f : 0.0f;
    curve.generator.setKneeWidth ((curve.xMaximum - curve.xMinimum) * knee);
    curve.generator.updatePivotPoints (curve.points);
}

void QNCompressorV1::requestTable()
{
    handOver (curve.genLKTable());
}
