#pragma once

#include "QNClock.h"

class QNPluginExtAPI;

/** A timer that lets go of the modulation wheel: once the clock has run
    multiplier x unit beats from its start it sets "M-Vibrato" (17) to 0 and
    finishes. The riffer arms it for every note with vibrato, so that the vibrato
    lasts as long as the note sounds.

    Unlike the other beat clocks it counts from its own start rather than from a
    hit grid: hits and hitOffset are not used. Following the host moves the
    position and keeps the distance to the start as QNClock::setPpqStart does.

    Threading: as QNClock (audio thread). */
class QNAutoModWheelV1 : public QNClock
{
public:
    /** The services through which the wheel is released; may be null (then nothing is set). */
    explicit QNAutoModWheelV1 (QNPluginExtAPI* api) : pluginApi (api) {}

    /** One frame; true (finished) once the armed length has passed. */
    bool tick() override;
    /** Stops the clock and sets "M-Vibrato" to 0. */
    void turnOff() override;
    /** The time is up: the clock is finished. */
    bool onHit() override { return true; }

    /** The processor services. */
    QNPluginExtAPI* pluginApi = nullptr;
};
