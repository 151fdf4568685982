/*
 * Carries a running x position from left to right through a track: each step stores it in the
 * measure or beat, or just widens it, and returns the place for what comes next. The caller hands
 * that x on, so the calls must follow playing order. Additions stop at the largest int.
 */
#include "QNTabLayout.h"

#include <limits>

int QNTabLayout::add (int x, int amount) noexcept
{
    // Needs an amount of 0 or more, or the subtraction itself could overflow.
    return x > std::numeric_limits<int>::max() - amount ? std::numeric_limits<int>::max() : x + amount;
}

int QNTabLayout::getBeatWidth (int ticks) noexcept
{
    // A pixel less for each of these lengths the beat does not exceed.
    constexpr int longerThan[] = { 2880, 1960, 1440, 960, 720, 480, 360, 240, 180, 120, 90, 60 };
    int width = 25;
    // A quarter note (960) stays within the first four bounds, so 25 drops to 21, and 960 > 720
    // then ends the loop.
    for (const int bound : longerThan)
    {
        if (ticks > bound)
            return width;
        --width;
    }
    return width;
}

int QNTabLayout::startMeasure (QNTabMeasure& measure, const QNTabMeasure* previous, int x) noexcept
{
    measure.x = x;

    if (previous == nullptr)
        return add (x, (measure.header.repeatOpen ? 8 : 3) + 40);

    if (measure.header.repeatOpen)
        x = add (x, 8);

    const bool sameSignature = measure.header.timeSignature.hasSameSignature (previous->header.timeSignature);
    return add (x, sameSignature ? 20 : 40);
}

int QNTabLayout::placeBeat (QNTabBeat& beat, int x) noexcept
{
    beat.x = x;
    x = add (x, getBeatWidth (beat.getDuration().getTicks()));

    if (beat.notesBend)
        x = add (x, 6);
    if (beat.notesGhost)
        x = add (x, 3);
    if (beat.notesTrill)
        x = add (x, 10);

    return x;
}

int QNTabLayout::endMeasure (const QNTabMeasure& measure, int x) noexcept
{
    return measure.header.repeatClose > 0 ? add (x, 8) : x;
}

void QNTabLayout::finishTrack (QNTabTrack& track, int x) noexcept
{
    x = add (x, 8);

    if (track.measures.empty() || track.measures.back().header.repeatClose < 1)
        x = add (x, 3);

    track.width = x;
}
