#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

/** A note value with its dots and tuplet, as the tab model stores it.

    Lengths are counted in ticks of 960 per quarter note, with integer steps
    that truncate. Damaged values (a note value, tuplet entry or tuplet time
    of 0 or less) never divide by zero: they count as 1.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabDuration
{
    /** Ticks per quarter note of the tab model. */
    static constexpr int ticksPerQuarter = 960;

    /** Note value: 1 whole, 2 half, 4 quarter ... 64. */
    int value = 1;
    /** Dotted note. */
    bool dotted = false;
    /** Double-dotted note (ignored when dotted is set). */
    bool doubleDotted = false;
    /** The tuplet number as the file gives it. */
    int tuplet = 1;
    /** Notes entered in the tuplet (3 for a triplet). */
    int tupletEnters = 1;
    /** Time of the tuplet in plain notes (2 for a triplet). */
    int tupletTimes = 1;

    /** Length without the tuplet factor: 3840 / value, plus the dots. */
    int getPlainTicks() const noexcept
    {
        const int safeValue = value < 1 ? 1 : value;

        // Note values are powers of two; a shift gives the same truncated quotient without a division.
        int base = (safeValue & (safeValue - 1)) == 0 ? 3840 >> std::countr_zero ((unsigned) safeValue)
                                                     : 3840 / safeValue;

        if (dotted)
            base = base + base / 2;
        else if (doubleDotted)
            base = base + (base * 3) / 4;

        return base;
    }

    /** Length in ticks: plain ticks x tupletTimes / tupletEnters, truncated. */
    int getTicks() const noexcept
    {
        const int64_t enters = tupletEnters < 1 ? 1 : tupletEnters;
        const int64_t times = tupletTimes < 1 ? 1 : tupletTimes;

        if (enters == times)
            return getPlainTicks();

        const int64_t ticks = ((int64_t) getPlainTicks() * times) / enters;
        return (int) std::min<int64_t> (ticks, std::numeric_limits<int>::max());
    }

    /** True when every field equals the other's. */
    bool operator== (const QNTabDuration&) const = default;
};
