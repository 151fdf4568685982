#pragma once

#include "QNClock.h"

#include <vector>

class QNInstrument;

/** Plays a bend curve over 1200 hits through the instrument's bend ratio
    (voices that follow the bend). Threading: as QNClock; the points are set
    before the clock is armed. */
class QNAutoPitchWheel : public QNClock
{
public:
    /** One point: position 0..1 and amount in quarter tones. */
    struct Point
    {
        double position;
        int amount;
    };

    explicit QNAutoPitchWheel (QNInstrument* instrument) : instrument (instrument) {}
    bool onHit() override;
    /** Acts only in onHit: the frames before the next hit. */
    int quietFrames (int limit) const override { return quietFramesOfPlainTick (limit); }
    void turnOff() override;

    std::vector<Point> points;
    QNInstrument* instrument = nullptr;
};
