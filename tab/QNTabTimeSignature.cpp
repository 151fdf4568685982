/*
 * Computes a measure's length from its time signature.
 */
#include "QNTabTimeSignature.h"

#include <algorithm>
#include <cstdint>
#include <limits>

int QNTabTimeSignature::getMeasureTicks() const noexcept
{
    if (numerator <= 0)
        return 0;

    // Widened before multiplying, so a huge numerator can't overflow before the clamp.
    const int64_t ticks = (int64_t) numerator * denominator.getTicks();
    return (int) std::min<int64_t> (ticks, std::numeric_limits<int>::max());
}
