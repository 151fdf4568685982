#pragma once

/** A run of beats in a measure: a beam link or a tuplet group.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabBeam
{
    /** Index of the first beat in the measure. */
    int firstBeat = 0;
    /** Index of the last beat in the measure (inclusive). */
    int lastBeat = 0;

    /** True when both indices equal the other's. */
    bool operator== (const QNTabBeam&) const = default;
};
