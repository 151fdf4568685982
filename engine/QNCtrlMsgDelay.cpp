#include "QNCtrlMsgDelay.h"

#include "QNControlModule.h"
#include "QNInstrument.h"

bool QNCtrlMsgDelay::onHit()
{
    if (actionId >= 0 || instrument == nullptr)
        return true;
    QNCtrlMsg msg;
    if (isMessage)
        msg = message;
    else if (instrument->controlModule != nullptr)
    {
        instrument->controlModule->processMidi (event, msg);
        msg.processed = true;
    }
    instrument->deliver (msg);
    return true;
}
