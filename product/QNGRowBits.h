#pragma once

#include "QNGParameterRowNames.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** A set of parameter rows that any thread marks without a lock: one bit per
    row in atomic words. The dispatch keeps its waiting work in such sets
    (changes for the audio thread or the message thread, changes held back by
    a gate, values waiting to be reported to the host).

    Threading: every call on any thread; nothing allocates, locks or waits.
    takeEach takes a word at a time, so a row marked while the set is walked
    (by the work itself, for instance) is either in this walk or stays marked
    for the next. Rows outside the table are ignored. */
class QNGRowBits
{
public:
    /** Adds a row. */
    void mark (QNGRow row) noexcept
    {
        if (QNGRows::isRow (row))
            words[wordOf (row)].fetch_or (bitOf (row), std::memory_order_acq_rel);
    }

    /** Removes a row. */
    void unmark (QNGRow row) noexcept
    {
        if (QNGRows::isRow (row))
            words[wordOf (row)].fetch_and (~bitOf (row), std::memory_order_acq_rel);
    }

    /** Removes a row; true when it was in the set. */
    bool take (QNGRow row) noexcept
    {
        if (! QNGRows::isRow (row))
            return false;
        const auto bit = bitOf (row);
        return (words[wordOf (row)].fetch_and (~bit, std::memory_order_acq_rel) & bit) != 0;
    }

    /** Empties the set. */
    void clear() noexcept
    {
        for (auto& word : words)
            word.store (0, std::memory_order_release);
    }

    /** True when some row is in the set. */
    bool any() const noexcept
    {
        for (auto& word : words)
            if (word.load (std::memory_order_acquire) != 0)
                return true;
        return false;
    }

    /** Empties the set and calls work (row) for each row it held, in row order. */
    template <typename Work>
    void takeEach (Work&& work)
    {
        for (int w = 0; w < numWords; ++w)
        {
            auto bits = words[(size_t) w].exchange (0, std::memory_order_acq_rel);

            while (bits != 0)
            {
                const int bit = juce::countNumberOfBits ((bits & (~bits + 1)) - 1);
                bits &= bits - 1;
                if (const auto row = QNGRows::fromIndex (w * 32 + bit); QNGRows::isRow (row))
                    work (row);
            }
        }
    }

private:
    static constexpr int numWords = (QNGRows::count + 31) / 32;
    static constexpr size_t wordOf (QNGRow row) noexcept { return (size_t) (QNGRows::indexOf (row) >> 5); }
    static constexpr juce::uint32 bitOf (QNGRow row) noexcept { return 1u << (QNGRows::indexOf (row) & 31); }

    std::array<std::atomic<juce::uint32>, numWords> words {};
};
