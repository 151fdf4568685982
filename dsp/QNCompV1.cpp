/*
 * Applies a block's gains while feeding level histories, and keeps the compressor's settings with
 * the gain curve made from them. A changed threshold or ratio moves the curve points and generates
 * a lookup table, which handOver() leaves in pendingTable under tableLock. installPendingTable()
 * later moves it into use and parks the replaced one in retiredTables, until handOver() or
 * freeRetiredTables() frees it. Attack and release times go straight to the followers and need no
 * table.
 */
#include "QNCompV1.h"

#include "BlockExtrema.h"

#include <juce_audio_basics/juce_audio_basics.h>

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
}

void CompHistory::ensureSize (int n)
{
    // Both arrays are resized together, so the size of one speaks for both.
    if ((int) gains.size() >= n)
        return;
    applied.resize ((size_t) n);
    gains.resize ((size_t) n);
}

void CompHistory::applyGains (float* left, float* right, int n) noexcept
{
    // With the history off, the gains are applied in one go and no samples are counted towards the
    // next value.
    if (historyEnabled.load())
        return applyAndFeed (left, right, n);
    juce::FloatVectorOperations::multiply (left, applied.data(), n);
    juce::FloatVectorOperations::multiply (right, applied.data(), n);
}

void CompHistory::applyAndFeed (float* left, float* right, int n) noexcept
{
    if (channelCount.load (std::memory_order_relaxed) != 2)
        channelCount.store (2);
    // Each value takes the peaks (and the smallest gain) of the samples up to
    // and including the sample at which it falls due: the block is cut there.
    for (int start = 0; start < n;)
    {
        // The lower bound of 1 keeps the loop moving when a value is already due. With a value due
        // every 100 samples, a block of 256 starting on a boundary is cut into 100, 100 and 56,
        // and the last 56 count towards the value of the next block.
        const int m = std::min (n - start, std::max (1, inputLeft.samplesToNextValue()));
        float levels[5];
        blockextrema::applyGainsAndFindLevels (left + start, right + start, applied.data() + start, gains.data() + start, m,
                                               levels);
        inputLeft.feed (levels[0]);
        inputRight.feed (levels[1]);
        outputLeft.feed (levels[2]);
        outputRight.feed (levels[3]);
        gainReduction.feed (levels[4]);
        start += m;
        // inputLeft counts for all five histories; they stay aligned because they are fed and
        // inserted together.
        if (inputLeft.countSamples (m))
            insertEach (inputLeft, inputRight, outputLeft, outputRight, gainReduction);
    }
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

// Never waits, allocates or frees a table: when the lock is taken or no retired place is empty it
// returns false with pendingWaiting still set, so a later call tries again.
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
    // Cleared while the lock is still held, so it cannot wipe out the mark of a table handed over
    // right afterwards.
    pendingWaiting.store (false);
    return true;
}

void QNCompressorV1::handOver (std::unique_ptr<QNLookupTable> table)
{
    std::array<std::unique_ptr<QNLookupTable>, maxRetired> toFree;
    {
        const std::lock_guard<QNRecursiveMutex> guard (tableLock);
        std::swap (pendingTable, table); // a table that was never installed leaves with `table`
        // Emptying these places also gives installPendingTable() room to park the next table it
        // replaces.
        for (size_t i = 0; i < retiredTables.size(); ++i)
            toFree[i] = std::move (retiredTables[i]);
        pendingWaiting.store (pendingTable != nullptr);
    }
    // Freed outside the lock.
}

void QNCompressorV1::freeRetiredTables()
{
    // Declared before the guard and so destroyed after it: the tables are freed once the lock is
    // released.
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
    // autoRelease is left alone, as its release stage has a time constant of its own from the
    // constructor.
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
    // +20 dB gives 10 and -20 dB gives 0.1; at -100 dB or below the gain is exactly 0.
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
    // Half the level change of the curve at 0 dB input: threshold -20 and ratio 4 give 0.5 * -20 *
    // 0.75 = -7.5 dB.
    autoGainOffset.store (0.5 * t * (1.0 - 1.0 / r));
    auto points = curve.points;
    if (points.size() != 3)
        points.assign (3, PivotPoint {});
    points[0] = { -60.0f, -60.0f };
    points[1] = { threshold, threshold };
    // The curve runs one to one up to the threshold and then at 1 / ratio: threshold -20 and ratio
    // 4 put the output at 0 dB input at -20 + 5 = -15 dB.
    points[2] = { 0.0f, threshold - threshold / ratio };
    curve.setPoints (points);
    handOver (curve.genLKTable());
}

bool QNCompressorV1::changeCurveSetting (float& setting, float value)
{
    // Smaller changes are dropped without being stored, so slow drift still adds up against the
    // old value until it passes 0.01 and costs one rebuild.
    if (std::abs ((double) value - (double) setting) <= 0.01)
        return false;
    setting = value;
    updateCurveAndTable();
    return true;
}

bool QNCompressorV1::setThreshold (float db)
{
    return changeCurveSetting (threshold, db);
}

bool QNCompressorV1::setRatio (float r)
{
    return changeCurveSetting (ratio, r);
}

void QNCompressorV1::setSoftKnee (bool on)
{
    if (on == softKnee)
        return;
    softKnee = on;
    knee = on ? 0.5f : 0.0f;
    // With the knee on, its width is half the x range, so 30 dB for a range of 60. The table in
    // use stays as it is until requestTable() or a threshold or ratio change generates another.
    curve.generator.setKneeWidth ((curve.xMaximum - curve.xMinimum) * knee);
    curve.generator.updatePivotPoints (curve.points);
}

void QNCompressorV1::requestTable()
{
    handOver (curve.genLKTable());
}
