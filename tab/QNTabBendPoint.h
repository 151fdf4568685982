#pragma once

/** One point of a bend or tremolo-bar curve.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabBendPoint
{
    /** Position over the note's length, 0 to 1200. */
    int position = 0;
    /** Bend amount in file units divided by 25. */
    int value = 0;
    /** Vibrato at this point. */
    bool vibrato = false;

    /** True when every field equals the other's. */
    bool operator== (const QNTabBendPoint&) const = default;
};
