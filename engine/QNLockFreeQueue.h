#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A first-in first-out queue of plain records with a fixed capacity, for one
    producer thread and one consumer thread at a time.

    Records are copied in and out by value. Neither side ever waits, locks or
    allocates after construction: a push into a full queue fails and leaves the
    queue as it was; a pop from an empty queue fails. The read and write
    positions are managed by juce::AbstractFifo, whose atomics order each
    record's copy before the position that publishes it.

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
        : fifo (capacity + 1), records ((size_t) (capacity + 1))
    {
    }

    /** Appends a copy of a record; false when the queue is full. Producer thread. */
    bool push (const Record& record) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToWrite (1, start1, size1, start2, size2);
        if (size1 + size2 < 1)
            return false;
        records[(size_t) (size1 > 0 ? start1 : start2)] = record;
        fifo.finishedWrite (1);
        return true;
    }

    /** Copies the oldest record out and removes it; false when the queue is empty. Consumer thread. */
    bool pop (Record& record) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (1, start1, size1, start2, size2);
        if (size1 + size2 < 1)
            return false;
        record = records[(size_t) (size1 > 0 ? start1 : start2)];
        fifo.finishedRead (1);
        return true;
    }

    /** Records waiting. Either thread; a snapshot. */
    int getNumReady() const noexcept { return fifo.getNumReady(); }

    /** True when nothing waits. Either thread; a snapshot. */
    bool isEmpty() const noexcept { return getNumReady() == 0; }

    /** Records the queue can hold. */
    int getCapacity() const noexcept { return fifo.getTotalSize() - 1; }

private:
    juce::AbstractFifo fifo;
    std::vector<Record> records;

    JUCE_DECLARE_NON_COPYABLE (QNLockFreeQueue)
};
