#pragma once

#include "QNClock.h"

class QNInstrument;

/** A triangle vibrato of the whole instrument through its modulation-wheel
    ratio. Threading: as QNClock. */
class QNAutoModWheel : public QNClock
{
public:
    explicit QNAutoModWheel (QNInstrument* instrument) : instrument (instrument) {}
    bool onHit() override;
    /** Acts only in onHit: the frames before the next hit. */
    int quietFrames (int limit) const override { return quietFramesOfPlainTick (limit); }
    void turnOff() override;

    float depth = 0.5f;
    float amount = 1.0f;
    /** Hits per vibrato cycle. */
    int period = 64;
    QNInstrument* instrument = nullptr;
};
