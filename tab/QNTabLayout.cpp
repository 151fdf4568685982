#include "QNTabLayout.h"

#include <limits>

int QNTabLayout::add (int x, int amount) noexcept
{
    return x > std::numeric_limits<int>::max() - amount ? std::numeric_limits<int>::max() : x + amount;
}

int QNTabLayout::getBeatWidth (int ticks) noexcept
{
    if (ticks > 2880) return 25;
    if (ticks > 1960) return 24;
    if (ticks > 1440) return 23;
    if (ticks > 960)  return 22;
    if (ticks > 720)  return 21;
    if (ticks > 480)  return 20;
    if (ticks > 360)  return 19;
    if (ticks > 240)  return 18;
    if (ticks > 180)  return 17;
    if (ticks > 120)  return 16;
    if (ticks > 90)   return 15;
    if (ticks > 60)   return 14;
    return 13;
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
