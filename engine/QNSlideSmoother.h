#pragma once

#include "QNClock.h"

#include <cstdint>

class QNInstrument;

/** A beat clock that plays a slide one fret (or one key) at a time: every hit
    sounds the next step and ends the previous one, and the steps speed up
    until the step interval is small.
    In fret mode (string 0..5) each step is a note-on message of that string and
    fret, completed by the control module's processCtrlMsg; in note mode
    (string -1) each step is a MIDI note-on of the key, completed by the
    control module's processMidi.
    Threading: as QNClock (audio thread). */
class QNSlideSmoother : public QNClock
{
public:
    /** Length of one hit period in step ticks: a step of stepTicks ticks lasts
        stepTicks / ticksPerHit periods. */
    static constexpr double ticksPerHit = 112.0;

    explicit QNSlideSmoother (QNInstrument* owner = nullptr) : instrument (owner) {}

    bool onHit() override;

    /** True while the clock is armed (it sits in the clock list). */
    bool isRunning() const noexcept { return active; }

    /** Fret (fret mode) or key (note mode) of the next step. */
    int32_t current = -1;
    /** Last fret or key of the slide; -1 when the slide has no target any more. */
    int32_t target = -1;
    /** Velocity of the steps. */
    int32_t velocity = 100;
    /** Ticks until the next step; shrinks by 4 per step down to below 20. */
    int32_t stepTicks = 112;
    /** String of a fret-mode slide, -1 in note mode. */
    int32_t string = -1;
    /** The slide goes up. */
    bool upward = true;
    /** Velocity of the last step. */
    int32_t finalVelocity = 100;
    /** The instrument whose control module and voices play the steps. */
    QNInstrument* instrument = nullptr;
};
