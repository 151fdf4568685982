#pragma once

#include <atomic>
#include <utility>
#include <vector>

/** A display level ring: a single-producer, single-consumer queue of a few
    decibel values that carries meter readings from the audio thread to the
    views, filled at a fixed number of values per second. The producer stores
    linear levels; the consumer's read turns them into decibels, so the
    logarithms stay off the audio thread.

    One slot always stays free, so a ring of capacity 4 holds at most 3
    values. Each side writes only its own position, with one atomic store
    after it has written (producer) or read (consumer) the slot.

    Threading: the producer calls (checkAndInsert, countSample, the feed and
    insert calls of the subclasses) on the audio thread only; the consumer
    calls (getSize, getValue, clear) on the message thread only. No lock, no
    allocation after construction (checkAndInsert writes into a vector that
    the caller keeps). */
class QNWaveSimple
{
public:
    /** A ring for values at valuesPerSecond of a nominal rate, returning emptyValue when nothing is ready. */
    QNWaveSimple (float nominalRate, float emptyValue, float valuesPerSecond, int capacity = 4);
    virtual ~QNWaveSimple() = default;

    /** Number of values ready for the consumer (0 .. capacity - 1). Consumer side. */
    virtual int getSize() const noexcept;

    /** The oldest ready value in dB (toStoredDb of the linear value the
        producer stored), or the empty value when none is ready. Consumer side. */
    float getValue() noexcept;

    /** Fills `duePositions` with the sample indices of an n-sample block at which
        a value falls due, and advances the sample counter. Producer side. */
    void checkAndInsert (int n, std::vector<int>& duePositions);

    /** Direct counting: advances the sample counter by one sample and returns
        true when a value falls due at this sample. Producer side. */
    bool countSample() noexcept;
    /** Samples from the next one up to and including the one at which the next
        value falls due (at least 1). Producer side. */
    int samplesToNextValue() const noexcept { return samplesPerValue - sampleCounter; }
    /** Advances the sample counter by m samples, at most samplesToNextValue();
        true when a value falls due at the last of them. Producer side. */
    bool countSamples (int m) noexcept
    {
        if (sampleCounter + m < samplesPerValue)
        {
            sampleCounter += m;
            return false;
        }
        sampleCounter = 0;
        return true;
    }

    /** Empties the ring. Consumer side, only while the producer does not feed it. */
    void clear() noexcept;

    /** Takes every value that is ready without looking at it, so the ring is
        empty for the consumer. Consumer side; safe while the producer feeds
        (it writes only the consumer's own position). */
    void discardReady() noexcept;

    /** Samples per value (nominal rate / values per second, truncated). */
    int getSamplesPerValue() const noexcept { return samplesPerValue; }
    /** Samples seen since the last value fell due. */
    int getSampleCounter() const noexcept { return sampleCounter; }
    /** What getValue() returns when nothing is ready. */
    float getEmptyValue() const noexcept { return emptyValue; }

    /** Level in dB of a linear value, as the rings give it: -100 for 0, negatives and anything below -100 dB. */
    static float toStoredDb (float v) noexcept;

protected:
    /** Free slots for the producer. */
    int freeSpace() const noexcept;
    /** Index of the slot the producer writes next. */
    int writeSlot() const noexcept { return writePosition.load(); }
    /** Publishes one written slot. */
    void publish() noexcept;
    /** Index of the slot the consumer reads next, or -1 when none is ready. */
    int readSlot() const noexcept;
    /** Releases one read slot. */
    void release() noexcept;

    int sampleCounter = 0;
    int samplesPerValue;
    float nominalRate;
    float emptyValue;
    float valuesPerSecond;
    int capacity;
    std::atomic<int> readPosition { 0 };
    std::atomic<int> writePosition { 0 };
    std::vector<float> slots;
};

/** Stores the running value of each of a set of rings fed side by side (their
    insert()). Producer side. */
template <class... Rings>
void insertEach (Rings&... rings) noexcept
{
    (rings.insert(), ...);
}

/** Level ring: stores the running peak of the samples since the last value. */
class QNWaveHistory : public QNWaveSimple
{
public:
    /** A level ring whose running peak restarts at the gain of floorDb. */
    QNWaveHistory (float nominalRate, float emptyValue, float valuesPerSecond, float floorDb, int capacity = 4);

    /** Raises the running peak to the sample value (signed: negative samples never raise it). Producer side. */
    void feed (float sample) noexcept
    {
        if (sample > runningPeak)
            runningPeak = sample;
    }
    /** Raises the running peak with every sample of a buffer. Producer side. */
    void feed (const float* samples, int n) noexcept;

    /** Stores the running peak (read in dB) and restarts it; does nothing while the ring is full. Producer side. */
    void insert() noexcept;

    /** The running peak. */
    float getRunningPeak() const noexcept { return runningPeak; }

private:
    float floorDb;
    float resetGain;
    float runningPeak;
};

/** Gain-reduction ring: stores the smallest gain factor since the last value. */
class QNGRHistory : public QNWaveSimple
{
public:
    QNGRHistory (float nominalRate, float emptyValue, float valuesPerSecond, int capacity = 4);

    /** Lowers the running minimum to the gain factor. Producer side. */
    void feed (float gain) noexcept
    {
        if (gain < runningMinimum)
            runningMinimum = gain;
    }

    /** Stores the running minimum (read in dB) and restarts it at 1; does nothing while the ring is full. Producer side. */
    void insert() noexcept;

private:
    float runningMinimum = 1.0f;
};

/** Ring of level pairs: the peak level and the companion value that came
    with it (the delay's output gain). Nominal rate 44100, 50 values per
    second, capacity 4, empty pair (-200, -200). */
class QNWaveSend : public QNWaveSimple
{
public:
    QNWaveSend();

    /** Raises the running level to the sample and keeps the companion of the new maximum. Producer side. */
    void feed (float sample, float companion) noexcept
    {
        if (sample > runningLevel)
        {
            runningLevel = sample;
            companionValue = companion;
        }
    }

    /** Stores both values in dB and restarts them (level 0, companion 1); nothing while full. Producer side. */
    void insert() noexcept;

    /** The oldest ready pair, or (-200, -200) when none is ready. Consumer side. */
    void getValue (std::pair<float, float>& value) noexcept;

private:
    float emptyPairValue = -200.0f;
    float levelResetGain = 0.0f;
    float runningLevel = 0.0f;
    float companionValue = 1.0f;
    std::vector<std::pair<float, float>> pairSlots;
};
