#pragma once

#include <array>
#include <atomic>

/** Hands whole copies of a value from one writer thread to one reader thread
    without a lock and without either side ever touching the copy the other
    one works on: the writer fills back() and publishes it; the reader takes
    the newest published copy, if any, and reads it until it takes another.
    A copy published while the reader still holds an older one waits in the
    middle slot; a newer publish replaces it (the reader only ever sees whole
    copies, and always the newest when it takes one).

    The slot the writer gets back after a publish holds an older copy: the
    writer fills every field it publishes each time.

    Threading: back() and publish() on the writer thread only; takeLatest()
    and front() on the reader thread only. */
template <class T>
class QNTripleBuffer
{
public:
    /** All three slots start as copies of initial. */
    explicit QNTripleBuffer (const T& initial = T()) : slots { initial, initial, initial } {}

    /** The copy the writer fills. Writer thread. */
    T& back() noexcept { return slots[(size_t) backIndex]; }

    /** Hands the filled copy over and takes a free slot for the next one. Writer thread. */
    void publish() noexcept
    {
        backIndex = middle.exchange (backIndex | freshBit, std::memory_order_acq_rel) & indexMask;
    }

    /** Takes the newest published copy when there is one; returns the
        reader's copy (the previous one when nothing new came). Reader thread. */
    const T& takeLatest() noexcept
    {
        if ((middle.load (std::memory_order_acquire) & freshBit) != 0)
            frontIndex = middle.exchange (frontIndex, std::memory_order_acq_rel) & indexMask;
        return slots[(size_t) frontIndex];
    }

    /** The reader's copy, without looking for a newer one. Reader thread. */
    const T& front() const noexcept { return slots[(size_t) frontIndex]; }

    /** True when a copy waits that the reader has not taken. Any thread. */
    bool hasFresh() const noexcept { return (middle.load (std::memory_order_acquire) & freshBit) != 0; }

private:
    static constexpr int indexMask = 3;
    static constexpr int freshBit = 4;

    std::array<T, 3> slots;
    int backIndex = 0;
    int frontIndex = 1;
    std::atomic<int> middle { 2 };
};
