#pragma once

/** The counts of a ring of `slots` entries whose reader and writer each keep a
    position in 0..slots - 1; one slot always stays free, so that equal
    positions mean an empty ring. */
namespace RingSlots
{
    /** Entries written and not yet read. */
    inline int ready (int writePosition, int readPosition, int slots) noexcept
    {
        const int ready = writePosition - readPosition;
        return ready < 0 ? ready + slots : ready;
    }

    /** Entries the writer may still add. */
    inline int space (int writePosition, int readPosition, int slots) noexcept
    {
        return slots - ready (writePosition, readPosition, slots) - 1;
    }
} // namespace RingSlots
