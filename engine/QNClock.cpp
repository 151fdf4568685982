/*
 * Adds the beat increment to position on each frame and calls onHit once the threshold built from
 * start, hits and interval length is reached.
 */
#include "QNClock.h"

bool QNClock::tick()
{
    if (! active || increment == nullptr)
        return false;
    position += *increment;
    if (position >= (hits + hitOffset) * (multiplier * unit) + start)
        return onHit();
    return false;
}

int QNClock::quietFrames (int) const
{
    return 0;
}

int QNClock::quietFramesOfPlainTick (int limit) const noexcept
{
    if (! active || increment == nullptr)
        return 0;
    const double step = *increment;
    double p = position;
    int frames = 0;
    while (frames < limit)
    {
        // Repeated addition matches tick's rounding; one multiplication could misplace the hit by
        // a frame.
        p += step;
        if (p >= (hits + hitOffset) * (multiplier * unit) + start)
            break;
        ++frames;
    }
    return frames;
}

void QNClock::setPpqStart (double hostBeats)
{
    if (! followsHost)
        return;
    // A host jump back from beat 8 to 4 moves start by -4, so the remaining wait is unchanged.
    if (position - hostBeats > 0.1)
        start += hostBeats - position;
    position = hostBeats;
}

void QNClock::turnOn (double u, double m, const double* inc, double s, bool immediate, bool autoDel, bool follows)
{
    unit = u;
    multiplier = m;
    increment = inc;
    start = s;
    position = s;
    // With hitOffset 0, immediate makes the first tick hit; otherwise one full interval passes
    // first.
    hits = immediate ? 0.0 : 1.0;
    autoDelete = autoDel;
    followsHost = follows;
    active = true;
}

void QNClock::turnOff()
{
    active = false;
}
