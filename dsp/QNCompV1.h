#pragma once

#include "PeakAttRelEnvelope.h"
#include "QNFXEnvelope.h"
#include "QNPivotPoint.h"
#include "QNRecursiveMutex.h"
#include "QNWaveHistory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

/** The meters of the compressor page: gain reduction and the input and output
    levels of both channels, one value every 588 samples, fed by the rack
    while the page has set the flag. The rack's per-sample loop leaves the
    gain it applies and the smoothed gain of each sample in the vectors;
    applyGains then scales the block and, with the flag set, takes the
    meters' levels in the same pass.

    Threading: the vectors and the producer side of the rings on the audio
    thread; the flag is set by the page; the rings are read lock-free. */
class CompHistory
{
public:
    /** The vectors hold maxBlock entries from the start. */
    explicit CompHistory (int maxBlock = 512);

    /** Multiplies left[i] and right[i] by applied[i] for the first n entries
        and, while the flag is set, feeds the rings: the input levels from the
        samples before the gain, the output levels from those after it, the
        gain reduction from the smoothed gains. */
    void applyGains (float* left, float* right, int n) noexcept;
    /** Makes the vectors at least n long (allocates only for blocks above the reserve). */
    void ensureSize (int n);

    std::atomic<bool> historyEnabled { false };
    QNGRHistory gainReduction;
    QNWaveHistory inputLeft, inputRight, outputLeft, outputRight;
    /** Per sample of a block: the gain applied to both channels and the smoothed gain factor. */
    std::vector<float> applied, gains;
    std::atomic<int> channelCount { 1 };

private:
    void applyAndFeed (float* left, float* right, int n) noexcept;
};

/** The compressor of the effects rack: a level detector (peak or RMS), a gain
    from the transfer curve's lookup table, a smoothed gain with manual or
    crest-factor controlled release, and make-up or automatic gain.

    The gain table is built off the audio thread (setThreshold, setRatio,
    requestTable) and handed over as the pending table under the table lock;
    the audio thread installs it at a block start (installPendingTable), only
    when the lock is free, and parks the table it replaces for the next
    builder to free. The audio thread neither builds nor frees a table.

    Threading: per-sample operations and installPendingTable on the audio
    thread. The light settings (times, make-up, mode flags) on the audio
    thread (the rack's hand-off) or while no audio runs. The curve operations
    (threshold, ratio, knee, table request) on one non-audio thread at a time. */
class QNCompressorV1
{
public:
    QNCompressorV1();
    ~QNCompressorV1();

    //==============================================================================
    /** The four per-sample steps: detector input x, gain to apply. */
    double processManualRelPeak (double x) noexcept { return step<false, false> (x); }
    double processManualRelRms (double x) noexcept { return step<false, true> (x); }
    double processAutoRelPeak (double x) noexcept { return step<true, false> (x); }
    double processAutoRelRms (double x) noexcept { return step<true, true> (x); }

    /** Takes a pending table if the lock is free; returns true when one was installed. Audio thread. */
    bool installPendingTable() noexcept;
    /** True when a table waits. Any thread. */
    bool hasPendingTable() const noexcept { return pendingWaiting.load(); }

    //==============================================================================
    void setAttack (float ms) noexcept;
    void setRelease (float ms) noexcept;
    void setDetectorAttack (float ms) noexcept;
    void setDetectorRelease (float ms) noexcept;
    void setMakeupDb (float db) noexcept;
    void setSampleRate (double fs) noexcept;

    /** Threshold and ratio: nothing within 0.01 of the stored value (returns false);
        otherwise the curve follows and a new table is handed over. Off the audio thread. */
    bool setThreshold (float db);
    bool setRatio (float r);
    /** Knee 0.5 when on, else 0; the curve follows, no table is built. Off the audio thread. */
    void setSoftKnee (bool on);
    /** A new table from the current curve (the page's request). Off the audio thread. */
    void requestTable();
    /** Frees the tables the audio thread has replaced. Off the audio thread. */
    void freeRetiredTables();

    /** The table in use (audio thread, or while none runs). */
    const QNLookupTable* getCurrentTable() const noexcept { return currentTable.get(); }

    //==============================================================================
    CompHistory history;

    double g = 1.0;
    double makeupGain = 1.0;
    CfAttRelEnvelope manualRelease;
    PeakAttRelEnvelope peakDetector { 0.1, 1.0 };
    AttRelEnvelopeV1 rmsDetector;
    double level = 0.0, meanSquare = 0.0;
    double peakFollower = 1.0e-6, averageFollower = 1.0e-6;
    EnvelopeDetectorV1 crestSmoother { 50.0 };
    CfAttRelEnvelope autoRelease;
    float autoReleaseScale = 2000.0f;
    AutoGainEnvelope autoGainFollower { 10000.0 };
    std::atomic<double> autoGainOffset { 1.0 };
    double autoGainState = 1.0;

    float ratio = 4.0f, threshold = -18.0f, knee = 0.0f;
    float attackMs = 1.0f, releaseMs = 10.0f, makeupDb = 1.0f;
    bool softKnee = false;
    std::atomic<bool> rmsDetection { false }, autoGain { false }, autoReleaseOn { false };
    float detectorAttackMs = 0.1f, detectorReleaseMs = 1.0f;
    double sampleRate = 44100.0;

    PivotPointCollection curve;
    QNRecursiveMutex tableLock;

private:
    template <bool automaticRelease, bool rmsMode>
    double step (double x) noexcept;
    void updateCurveAndTable();
    /** Stores value in setting and follows with the curve and table, unless it is within 0.01 of it. */
    bool changeCurveSetting (float& setting, float value);
    void handOver (std::unique_ptr<QNLookupTable> table);

    std::unique_ptr<QNLookupTable> currentTable;
    double tableStart = -60.0;
    std::unique_ptr<QNLookupTable> pendingTable;
    std::atomic<bool> pendingWaiting { false };
    static constexpr int maxRetired = 4;
    std::array<std::unique_ptr<QNLookupTable>, maxRetired> retiredTables;
};

//==============================================================================
template <bool automaticRelease, bool rmsMode>
double QNCompressorV1::step (double x) noexcept
{
    CfAttRelEnvelope& smoother = automaticRelease ? autoRelease : manualRelease;
    if constexpr (automaticRelease)
    {
        const double c = crestSmoother.getCoeff();
        peakFollower = std::max (x, peakFollower + (x - peakFollower) * c);
        averageFollower = averageFollower + (x - averageFollower) * c;
        const double crest = peakFollower / (averageFollower != 0.0 ? averageFollower : 1.0e-30);
        const double r = (double) autoReleaseScale / crest - (double) attackMs;
        autoRelease.releaseStage.setTc (r > 0.0 ? 2.5 * r : 2.5e-6);
    }

    if constexpr (rmsMode)
    {
        const double c = x > meanSquare ? rmsDetector.attackStage.getCoeff() : rmsDetector.releaseStage.getCoeff();
        meanSquare = c * x + (1.0 - c) * meanSquare;
        level = std::sqrt (meanSquare);
    }
    else
    {
        if (x > level)
        {
            const double a = peakDetector.attackCoefficient();
            level = a * x + level * (1.0 - a);
        }
        else
        {
            level = level * (1.0 - peakDetector.releaseCoefficient());
        }
    }

    double L = -100.0;
    if (level > 0.0)
        L = std::max (-100.0, 20.0 * std::log10 (level));

    double target = 1.0;
    const QNLookupTable* table = currentTable.get();
    if (table != nullptr && tableStart < L && table->values.size() >= 2)
    {
        const double d = L > 0.0 ? -0.001 : L;
        const int count = (int) table->values.size();
        int i = (int) std::floor ((d - table->firstX) * table->inverseStep);
        if (i >= count - 1)
            i = count - 2;
        if (i < 0)
            i = 0;
        const double xi = table->firstX + i * table->step;
        target = (table->values[(size_t) i] * (xi + table->step - d) + table->values[(size_t) i + 1] * (d - xi)) / table->step;
    }

    const double c = target < g ? smoother.attackStage.getCoeff() : smoother.releaseStage.getCoeff();
    g = target * c + (1.0 - c) * g;

    double result;
    if (! autoGain.load (std::memory_order_relaxed))
    {
        result = g * makeupGain;
    }
    else
    {
        double I = -100.0;
        if (x > 0.0)
        {
            const float inDb = 20.0f * std::log10 ((float) x);
            if (inDb > -100.0f)
                I = inDb;
        }
        double G = (g > 0.0 ? std::max (-100.0, 20.0 * std::log10 (g)) : -100.0) - autoGainOffset.load (std::memory_order_relaxed);
        autoGainState = autoGainState + (G - autoGainState) * autoGainFollower.getCoeff();
        if (G - autoGainState + I > 0.0)
            autoGainState = I + G;
        result = G - autoGainState > -100.0 ? std::pow (10.0, (G - autoGainState) / 20.0) : 0.0;
    }
    return (double) (float) result;
}
