/*
 * Adds up beats frame by frame until the armed length has passed.
 */
#include "QNAutoModWheelV1.h"

#include "QNPluginExtAPI.h"

bool QNAutoModWheelV1::tick()
{
    if (! active || increment == nullptr)
        return false;

    position += *increment;

    // With multiplier 2 and unit 0.5, it finishes 1 beat after start.
    if (position - start >= multiplier * unit)
        return onHit();

    return false;
}

void QNAutoModWheelV1::turnOff()
{
    QNClock::turnOff();

    if (pluginApi != nullptr && ! wheelRow.row.isNone())
        pluginApi->setParameterFromAudio (wheelRow.row, 0.0f);
}
