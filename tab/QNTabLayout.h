#pragma once

#include "QNTabBeat.h"
#include "QNTabMeasure.h"
#include "QNTabTrack.h"

/** Drawing positions of the tab view, computed once while a song is read:
    the x of every measure and of every beat of voice 0, and the total width
    of a track. Positions are in pixels and saturate instead of overflowing.

    Usage per track: x = firstX; for each measure x = startMeasure (...),
    then x = placeBeat (...) per beat of voice 0, then x = endMeasure (...);
    finally finishTrack (track, x).

    Threading: stateless; call from the loading thread. */
class QNTabLayout
{
public:
    /** Where the running position of a track starts. */
    static constexpr int firstX = 8;

    /** Width of a beat of the given length in ticks (a whole note 25 ... a sixty-fourth 13). */
    static int getBeatWidth (int ticks) noexcept;

    /** Sets the measure's x to x and returns the position of its first beat.
        previous is the track's measure before this one, or nullptr for the first. */
    static int startMeasure (QNTabMeasure& measure, const QNTabMeasure* previous, int x) noexcept;

    /** Sets the beat's x to x and returns the position behind it. */
    static int placeBeat (QNTabBeat& beat, int x) noexcept;

    /** Returns the position behind the measure's last beat and its closing repeat sign. */
    static int endMeasure (const QNTabMeasure& measure, int x) noexcept;

    /** Sets the track's width from the position behind its last measure. */
    static void finishTrack (QNTabTrack& track, int x) noexcept;

private:
    static int add (int x, int amount) noexcept;
};
