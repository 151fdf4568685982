/*
 * Fires once, either running a delayed action or delivering a stored message or converted MIDI
 * event to the instrument.
 */
#include "QNCtrlMsgDelay.h"

#include "QNControlModule.h"
#include "QNInstrument.h"

bool QNCtrlMsgDelay::onHit()
{
    if (instrument == nullptr)
        return true;
    if (actionId >= 0)
    {
        if (instrument->controlModule != nullptr)
            instrument->controlModule->delayedAction (*this);
        return true;
    }
    QNCtrlMsg msg;
    if (isMessage)
        msg = message;
    else if (instrument->controlModule != nullptr)
    {
        instrument->controlModule->processMidi (event, msg);
        // processMidi has just filled msg in, so it counts as completed already.
        msg.processed = true;
    }
    instrument->deliver (msg);
    return true;
}
