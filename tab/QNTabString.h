#pragma once

/** One string of a track.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabString
{
    /** String number, 1 = highest string. */
    int number = 1;
    /** MIDI note of the open string. */
    int tuning = 0;

    /** True when both fields equal the other's. */
    bool operator== (const QNTabString&) const = default;
};
