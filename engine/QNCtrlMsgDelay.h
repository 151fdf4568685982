#pragma once

#include "QNClock.h"
#include "QNCtrlMsg.h"
#include "QNMidiEvent.h"

class QNInstrument;

/** A beat clock that delivers a stored message (or MIDI event) later, once.
    Threading: as QNClock. */
class QNCtrlMsgDelay : public QNClock
{
public:
    explicit QNCtrlMsgDelay (QNInstrument* instrument) : instrument (instrument) {}
    bool onHit() override;
    /** Acts only in onHit: the frames before the next hit. */
    int quietFrames (int limit) const override { return quietFramesOfPlainTick (limit); }

    /** The stored message is delivered (else the stored event goes through processMidi). */
    bool isMessage = true;
    /** A delayed action of the control module (-1 = none); not handled by the engine itself. */
    int actionId = -1;
    QNCtrlMsg message;
    QNMidiEvent event;
    QNInstrument* instrument = nullptr;
};
