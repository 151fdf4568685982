#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <vector>

/** A first-in first-out queue of plain records with a fixed capacity, for one
    producer thread and one consumer thread at a time.

    Records are copied in and out by value. Neither side ever waits, locks or
    allocates after construction: a push into a full queue fails and leaves the
    queue as it was; a pop from an empty queue fails. The read and write
    positions are atomics: each record's copy is ordered before the position
    that publishes it (release on store, acquire on the other side's load).

    Threading: construct and destroy while no other thread uses the queue.
    push from the producer thread only, pop from the consumer thread only;
    getNumReady and isEmpty from either. Several producers must serialise their
    pushes themselves. */
template <typename Record>
class QNLockFreeQueue
{
public:
    /** Makes room for capacity records (allocates once, here). */
    explicit QNLockFreeQueue (int capacity)
        : size (std::max (1, capacity) + 1), records ((size_t) size)
    {
    }

    /** Appends a copy of a record; false when the queue is full. Producer thread. */
    bool push (const Record& record) noexcept
    {
        const int write = writePos.load (std::memory_order_relaxed);
        const int next = write + 1 == size ? 0 : write + 1;
        if (next == readPos.load (std::memory_order_acquire))
            return false;
        records[(size_t) write] = record;
        writePos.store (next, std::memory_order_release);
        return true;
    }

    /** Copies the oldest record out and removes it; false when the queue is empty. Consumer thread. */
    bool pop (Record& record) noexcept
    {
        const int read = readPos.load (std::memory_order_relaxed);
        if (read == writePos.load (std::memory_order_acquire))
            return false;
        record = records[(size_t) read];
        readPos.store (read + 1 == size ? 0 : read + 1, std::memory_order_release);
        return true;
    }

    /** Records waiting. Either thread; a snapshot. */
    int getNumReady() const noexcept
    {
        const int ready = writePos.load (std::memory_order_acquire) - readPos.load (std::memory_order_acquire);
        return ready < 0 ? ready + size : ready;
    }

    /** True when nothing waits. Either thread; a snapshot. */
    bool isEmpty() const noexcept { return getNumReady() == 0; }

    /** Records the queue can hold. */
    int getCapacity() const noexcept { return size - 1; }

private:
    const int size;
    std::vector<Record> records;
    std::atomic<int> readPos { 0 }, writePos { 0 };

    JUCE_DECLARE_NON_COPYABLE (QNLockFreeQueue)
};
