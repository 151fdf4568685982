#pragma once

#include "QNTabModule.h"

/** Tremolo picking: strikes the note again every step with a cycle of
    velocities. Runs until the next beat or the player stops it.
    Threading: audio thread only. */
class QNTabTremoloPickingModule : public QNTabModule
{
public:
    bool onHit() override;

    /** The tab velocities used in turn. */
    static constexpr int VELOCITIES[16] = { 60, 50, 40, 50, 30, 20, 10, 20, 50, 40, 50, 60, 70, 80, 90, 80 };
};
