/*
 * Turns floats into whole numbers, with storing and the linear conversion sharing one rounding
 * rule: 2.5 gives 3 and -2.5 gives -3.
 */
#include "QNParamInt.h"

#include <cmath>
#include <limits>

QNParamInt::QNParamInt()
    : QNParam (kindInt)
{
}

int QNParamInt::roundHalfAway (float v) noexcept
{
    // NaN would fail both range comparisons below and reach the cast, which is undefined for it.
    if (std::isnan (v))
        return 0;

    const auto r = std::round ((double) v);

    if (r >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();

    if (r <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();

    return (int) r;
}

float QNParamInt::convertFromNormValue (float v) const
{
    if (hostParameter != nullptr)
        return hostParameter->convertFrom0to1 (v);

    return (float) roundHalfAway (linearFromNorm (v));
}

void QNParamInt::storeValue (float newValue)
{
    value = roundHalfAway (newValue);
}
