#pragma once

#include "QNClock.h"

class QNInstrument;

/** Glides the whole instrument up an octave (rising) and back (falling)
    through the instrument's octave ratio. Threading: as QNClock. */
class QNOctaver : public QNClock
{
public:
    explicit QNOctaver (QNInstrument* instrument) : instrument (instrument) {}
    bool onHit() override;
    /** Acts only in onHit: the frames before the next hit. */
    int quietFrames (int limit) const override { return quietFramesOfPlainTick (limit); }
    void turnOff() override;

    bool rising = false;
    double semitones = 0.0;
    double step = 0.1;
    QNInstrument* instrument = nullptr;
};
