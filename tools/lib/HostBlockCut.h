#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

/** Where a host's next block ends and which of its timed MIDI events it carries,
    when a block may carry at most maxEvents events: JUCE's VST3 hosting hands a
    plug-in no more than 2,048 events per block and drops the rest unseen.

    A block that would carry more ends before the frame whose events would not
    fit, so they start the next block on time. Only more than maxEvents events at
    one frame cannot all be on time: the block then covers that single frame with
    the first maxEvents of them, and the rest follow at the start of the next block,
    one frame late (the caller counts them and says so). */
struct HostBlockCut
{
    /** Frames the block covers (at least 1). */
    int64_t frames = 0;
    /** One past the last event the block carries. */
    size_t end = 0;

    /** eventFrames: every event's frame, in order; next: the first event not yet given
        (those before start are late and go at the block's first frame); the block starts
        at start and would cover wanted frames (at least 1). */
    static HostBlockCut next (std::span<const int64_t> eventFrames, size_t next, int64_t start, int64_t wanted,
                              size_t maxEvents) noexcept
    {
        const auto from = eventFrames.begin() + (std::ptrdiff_t) next;
        const auto due = std::lower_bound (from, eventFrames.end(), start + wanted);
        if ((size_t) (due - from) <= maxEvents)
            return { wanted, (size_t) (due - eventFrames.begin()) };

        const int64_t crowded = std::max (start, *(from + (std::ptrdiff_t) maxEvents));
        if (crowded > start)
        {
            // End where the events that do not fit begin: all of that frame's events move on together.
            const auto end = std::lower_bound (from, due, crowded);
            return { crowded - start, (size_t) (end - eventFrames.begin()) };
        }
        return { 1, next + maxEvents };
    }
};
