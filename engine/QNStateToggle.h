#pragma once

#include "QNClock.h"

/** A beat clock that inverts a flag once when it hits. Threading: as QNClock. */
class QNStateToggle : public QNClock
{
public:
    explicit QNStateToggle (bool* flag) : target (flag) {}
    bool onHit() override
    {
        if (target != nullptr)
            *target = ! *target;
        return true;
    }
    /** Acts only in onHit: the frames before the next hit. */
    int quietFrames (int limit) const override { return quietFramesOfPlainTick (limit); }
    bool* target = nullptr;
};
