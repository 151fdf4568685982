/*
 * Turns hits into a triangle wave and writes it as a pitch ratio on every eighth hit.
 */
#include "QNAutoModWheel.h"

#include "QNInstrument.h"
#include "QNUtility.h"

#include <algorithm>

bool QNAutoModWheel::onHit()
{
    const int n = (int) hits;
    const int p = std::max (2, period);
    const int c = n % p;
    const int h = p / 2;
    // With period 64, hit 48 folds back to 16 of 32, so t is 0.5.
    const float t = std::clamp ((float) (c > h ? p - c : c) / (float) h, 0.0f, 1.0f);
    if (n % 8 == 0)
        instrument->modWheelRatio = QNUtility::getPitchRatio (t * depth * amount);
    hits += 1.0;
    return false;
}

void QNAutoModWheel::turnOff()
{
    QNClock::turnOff();
    instrument->modWheelRatio = 1.0f;
}
