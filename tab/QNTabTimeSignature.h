#pragma once

#include "QNTabDuration.h"

/** A time signature: numerator over a denominator note value.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabTimeSignature
{
    /** The lower number, held as the value of a duration (1, 2, 4, 8 ...). */
    QNTabDuration denominator;
    /** The upper number. */
    int numerator = 4;

    /** Length of one measure in ticks: numerator x ticks of the denominator.
        A damaged numerator of 0 or less gives 0; the result never overflows. */
    int getMeasureTicks() const noexcept;

    /** True when numerator and denominator value are equal. */
    bool hasSameSignature (const QNTabTimeSignature& other) const noexcept
    {
        return numerator == other.numerator && denominator.value == other.denominator.value;
    }

    /** True when every field equals the other's. */
    bool operator== (const QNTabTimeSignature&) const = default;
};
