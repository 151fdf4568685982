#pragma once

#include "QNClock.h"
#include "QNEngineRows.h"

class QNPluginExtAPI;

/** A timer that lets go of the modulation wheel: once the clock has run
    multiplier x unit beats from its start it sets the vibrato wheel row to 0 and
    finishes. The riffer arms it for every note with vibrato, so that the vibrato
    lasts as long as the note sounds.

    Unlike the other beat clocks it counts from its own start rather than from a
    hit grid: hits and hitOffset are not used. Following the host moves the
    position and keeps the distance to the start as QNClock::setPpqStart does.

    Threading: as QNClock (audio thread). */
class QNAutoModWheelV1 : public QNClock
{
public:
    /** @param api   the services through which the wheel is released; may be null (then nothing is set)
        @param wheel the vibrato wheel's row */
    QNAutoModWheelV1 (QNPluginExtAPI* api, QNEngineRows::Row wheel) : pluginApi (api), wheelRow (wheel) {}

    /** One frame; true (finished) once the armed length has passed. */
    bool tick() override;
    /** Stops the clock and sets the vibrato wheel to 0. */
    void turnOff() override;
    /** The time is up: the clock is finished. */
    bool onHit() override { return true; }

    /** The processor services. */
    QNPluginExtAPI* pluginApi = nullptr;
    /** The vibrato wheel's row. */
    QNEngineRows::Row wheelRow;
};
