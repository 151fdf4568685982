#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/** One "changed" bit per parameter index, set by any thread without a lock
    and taken by the message thread, which then marks the controls.

    Threading: set on any thread (wait-free, no allocation); take on one
    thread at a time. */
class QNChangedBits
{
public:
    /** Indices below this have a bit of their own; any other sets the
        "everything" bit. */
    static constexpr int capacity = 1024;

    /** Sets the bit of index. */
    void set (int index) noexcept
    {
        if (index < 0 || index >= capacity)
        {
            everything.store (true, std::memory_order_release);
            return;
        }
        words[(size_t) index / 64].fetch_or (std::uint64_t { 1 } << (index % 64), std::memory_order_release);
        any.store (true, std::memory_order_release);
    }

    /** Clears every bit and calls f (index) for each one that was set, in
        index order; f (-1) once when the "everything" bit was set. */
    template <typename Function>
    void take (Function&& f)
    {
        if (everything.exchange (false, std::memory_order_acquire))
            f (-1);
        if (! any.exchange (false, std::memory_order_acquire))
            return;
        for (size_t w = 0; w < words.size(); ++w)
            for (auto bits = words[w].exchange (0, std::memory_order_acquire); bits != 0; bits &= bits - 1)
                f ((int) (w * 64) + __builtin_ctzll (bits));
    }

private:
    std::array<std::atomic<std::uint64_t>, capacity / 64> words {};
    std::atomic<bool> any { false }, everything { false };
};
