#pragma once

#include "QNAmpModule.h"
#include "QNPivotPoint.h"
#include "QNRecursiveMutex.h"

#include <atomic>
#include <memory>

/** Static compressor-curve clipper: unity gain up to the threshold, a flat
    ceiling at the threshold above it, the corner rounded by a 60 dB wide
    knee. The curve is sampled into a gain table (-60..0 dB, 0.02 dB step)
    read with one log10 per sample; a full-scale or louder sample is clamped
    to the clip level; a threshold at or above 0 dB bypasses the block.

    Threading: setThreshold() on one control thread at a time: it builds the
    new table there and posts it; the audio thread takes it over at the top
    of its next block if the hand-over lock is free (try-lock, never waits),
    and the table it replaces is freed later on the control thread (next
    setThreshold() or destruction), never on the audio thread. */
class CMModel : public QNAmpCompressorBasic
{
public:
    /** The envelope level at or below which the smoothed form leaves a sample alone (-60 dB). */
    static float minValue_;

    /** A clipper at thresholdDb (the second value is not used). */
    explicit CMModel (float thresholdDb, float unused = 0.0f);
    ~CMModel() override;

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    /** Moves the corner to db (bypass at 0 dB and above). Control thread. */
    void setThreshold (float db) override;

    /** True when the block clips (threshold below 0 dB). */
    bool isActive() const noexcept { return active.load (std::memory_order_relaxed); }
    /** Linear output level of a full-scale input. */
    float getClipLevel() const noexcept { return clipLevel.load (std::memory_order_relaxed); }
    /** The gain the curve gives at level L (dB), from the newest table; 1 without one. Control thread. */
    double curveGainAt (double levelDb);
    /** Interpolated gain of a table at level L (dB); the last entry above the table. */
    static double tableGain (const QNLookupTable& table, double levelDb) noexcept
    {
        const auto size = (long) table.values.size();
        if (size == 0)
            return 1.0;
        // floor() without the library call: the position is finite and well
        // inside long's range for the levels the clippers read (-100..+800 dB).
        const double position = (levelDb - table.firstX) * table.inverseStep;
        if (! (position < (double) size))
            return table.values[(size_t) size - 1];
        long i = position > -1.0e9 ? (long) position : -1;
        if ((double) i > position)
            --i;
        if (i >= size - 1)
            return table.values[(size_t) size - 1];
        if (i < 0)
            i = 0;
        const double xi = table.firstX + (double) i * table.step;
        return table.inverseStep * ((xi + table.step - levelDb) * table.values[(size_t) i]
                                     + (levelDb - xi) * table.values[(size_t) i + 1]);
    }

protected:
    /** Takes over a posted table when the hand-over lock is free. Audio thread. */
    void takePendingTable() noexcept;
    /** Gain of the current table at level L; 1 when there is no table. Audio thread. */
    double currentGain (double levelDb) const noexcept
    {
        return current != nullptr ? tableGain (*current, levelDb) : 1.0;
    }

    AmpUtilities::PivotPointCollection curve { -60.0f, 0.0f, -60.0f, 0.0f, 0.02f, 60.0f };
    /** Table the audio thread reads (audio thread only, once built). Tables are immutable and
        shared: clippers built at one threshold hold one table. */
    std::shared_ptr<const QNLookupTable> current;

private:
    void processChannel (int numSamples, float* samples, float clip) noexcept;

    std::shared_ptr<const QNLookupTable> pending, retired;
    /** The table last posted, for the control thread's readings. */
    std::shared_ptr<const QNLookupTable> newest;
    QNRecursiveMutex mutex;
    std::atomic<bool> hasPending { false };
    std::atomic<float> clipLevel { 1.0f };
    std::atomic<bool> active { false };
};
