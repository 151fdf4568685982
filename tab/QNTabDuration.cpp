/*
 * Converts a note value to ticks, a whole note being 3840: getPlainTicks adds the dots and
 * getTicks then applies the tuplet ratio.
 */
#include "QNTabDuration.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

int QNTabDuration::getPlainTicks() const noexcept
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

int QNTabDuration::getTicks() const noexcept
{
    const int64_t enters = tupletEnters < 1 ? 1 : tupletEnters;
    const int64_t times = tupletTimes < 1 ? 1 : tupletTimes;

    if (enters == times)
        return getPlainTicks();

    // Multiplying first, in 64 bits, avoids overflow and early rounding: a quarter in a 3:2
    // triplet gives 960 * 2 / 3 = 640.
    const int64_t ticks = ((int64_t) getPlainTicks() * times) / enters;
    return (int) std::min<int64_t> (ticks, std::numeric_limits<int>::max());
}
