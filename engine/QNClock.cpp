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

void QNClock::setPpqStart (double hostBeats)
{
    if (! followsHost)
        return;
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
    hits = immediate ? 0.0 : 1.0;
    autoDelete = autoDel;
    followsHost = follows;
    active = true;
}

void QNClock::turnOff()
{
    active = false;
}
