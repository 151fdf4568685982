#include "QNTabDuration.h"

#include <algorithm>
#include <cstdint>
#include <limits>

int QNTabDuration::getPlainTicks() const noexcept
{
    const int safeValue = value < 1 ? 1 : value;
    int base = 3840 / safeValue;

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
    const int64_t ticks = ((int64_t) getPlainTicks() * times) / enters;
    return (int) std::min<int64_t> (ticks, std::numeric_limits<int>::max());
}
