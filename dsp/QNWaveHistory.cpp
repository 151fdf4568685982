/*
 * Thins a stream of samples to a few meter values and passes them between two threads through a
 * ring. The producer counts samples until a value falls due, feeds a running extreme, then stores
 * it with insert(), which publishes the slot last. The consumer finds a slot, copies it and only
 * then releases it. The two positions are the only state both sides use to agree on who owns a
 * slot.
 */
#include "QNWaveHistory.h"
#include "RingSlots.h"

#include <algorithm>
#include <cmath>

// The ratio is clamped as a double before the cast, so it always fits an int: 44100 / 50 gives 882
// samples per value. Capacity is at least 2 because one slot stays free, and it must be declared
// before slots, whose size reads it.
QNWaveSimple::QNWaveSimple (float rate, float empty, float perSecond, int slotCount)
    : samplesPerValue (perSecond > 0.0f && rate > 0.0f ? (int) std::clamp ((double) rate / (double) perSecond, 1.0, 1.0e9) : 1),
      nominalRate (rate),
      emptyValue (empty),
      valuesPerSecond (perSecond),
      capacity (std::max (2, slotCount)),
      slots ((size_t) capacity, empty)
{
}

float QNWaveSimple::toStoredDb (float v) noexcept
{
    // The negated test also sends NaN to the -100 floor.
    if (! (v > 0.0f))
        return -100.0f;
    const float db = 20.0f * std::log10 (v);
    return db > -100.0f ? db : -100.0f;
}

int QNWaveSimple::getSize() const noexcept
{
    return RingSlots::ready (writePosition.load(), readPosition.load(), capacity);
}

int QNWaveSimple::freeSpace() const noexcept
{
    return RingSlots::space (writePosition.load(), readPosition.load(), capacity);
}

void QNWaveSimple::publish() noexcept
{
    // Release order is all the consumer needs (it loads the position before
    // the slot); a sequentially consistent store would be a full fence here.
    writePosition.store ((writePosition.load (std::memory_order_relaxed) + 1) % capacity, std::memory_order_release);
}

int QNWaveSimple::readSlot() const noexcept
{
    return getSize() > 0 ? readPosition.load() : -1;
}

void QNWaveSimple::release() noexcept
{
    readPosition.store ((readPosition.load() + 1) % capacity);
}

float QNWaveSimple::getValue() noexcept
{
    const int slot = readSlot();
    if (slot < 0)
        return emptyValue;
    // The producer stores linear values: the decibels are worked out here, off the audio thread.
    const float v = toStoredDb (slots[(size_t) slot]);
    // The slot may be overwritten once released, so its value is taken first.
    release();
    return v;
}

void QNWaveSimple::checkAndInsert (int n, std::vector<int>& duePositions)
{
    duePositions.clear();
    n = std::max (0, n);
    // Index of the first due sample. With 4 samples per value, a counter of 1 and n = 10, first is
    // 2, the due positions are 2 and 6, and the counter ends at 10 - 6 - 1 = 3, so the next block
    // is due at its sample 0.
    const int first = samplesPerValue - sampleCounter - 1;
    if (first >= n)
    {
        sampleCounter += n;
        return;
    }
    int last = first;
    for (int i = std::max (0, first); i < n; i += samplesPerValue)
    {
        // This allocates if the caller's vector lacks the capacity; clear() above keeps what was
        // reserved.
        duePositions.push_back (i);
        last = i;
    }
    sampleCounter = n - last - 1;
}

bool QNWaveSimple::countSample() noexcept
{
    if (sampleCounter + 1 < samplesPerValue)
    {
        ++sampleCounter;
        return false;
    }
    sampleCounter = 0;
    return true;
}

void QNWaveSimple::clear() noexcept
{
    writePosition.store (0);
    readPosition.store (0);
}

void QNWaveSimple::discardReady() noexcept
{
    readPosition.store (writePosition.load());
}

//==============================================================================
QNWaveHistory::QNWaveHistory (float rate, float empty, float perSecond, float floor, int slotCount)
    : QNWaveSimple (rate, empty, perSecond, slotCount),
      floorDb (floor),
      resetGain (floor <= -100.0f ? 0.0f : std::pow (10.0f, floor / 20.0f)),
      runningPeak (resetGain)
{
}

void QNWaveHistory::feed (const float* samples, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        feed (samples[i]);
}

void QNWaveHistory::insert() noexcept
{
    // A full ring returns before the reset, so the peak keeps growing and the next stored value
    // covers the longer stretch.
    if (freeSpace() <= 0)
        return;
    slots[(size_t) writeSlot()] = runningPeak;
    runningPeak = resetGain;
    publish();
}

//==============================================================================
QNGRHistory::QNGRHistory (float rate, float empty, float perSecond, int slotCount)
    : QNWaveSimple (rate, empty, perSecond, slotCount)
{
}

void QNGRHistory::insert() noexcept
{
    if (freeSpace() <= 0)
        return;
    slots[(size_t) writeSlot()] = runningMinimum;
    // Restarting at 1 means gains above 1 never show: the reading stays at or below 0 dB.
    runningMinimum = 1.0f;
    publish();
}

//==============================================================================
QNWaveSend::QNWaveSend()
    : QNWaveSimple (44100.0f, -200.0f, 50.0f, 4),
      pairSlots ((size_t) capacity)
{
}

void QNWaveSend::insert() noexcept
{
    if (freeSpace() <= 0)
        return;
    // Unlike the other rings, this one converts to decibels before storing, so getValue() hands
    // the pair out as it is.
    pairSlots[(size_t) writeSlot()] = { toStoredDb (runningLevel), toStoredDb (companionValue) };
    runningLevel = levelResetGain;
    companionValue = 1.0f;
    publish();
}

void QNWaveSend::getValue (std::pair<float, float>& value) noexcept
{
    const int slot = readSlot();
    if (slot < 0)
    {
        value = { emptyPairValue, emptyPairValue };
        return;
    }
    value = pairSlots[(size_t) slot];
    release();
}
