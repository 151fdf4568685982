#pragma once

#include "QNTabModule.h"

/** Vibrato on the instrument's vibrato wheel: a triangle of 200 hits, sent
    every eighth hit, deeper for a beat vibrato than for a note vibrato. Runs
    until the next beat or the player stops it.
    Threading: audio thread only. */
class QNTabVibratoModule : public QNTabModule
{
public:
    bool onHit() override;

    /** The wheel value at hit k. */
    static double wheelValue (int k, bool beatVibrato) noexcept;

    /** A beat vibrato (set) or a note vibrato. */
    bool beatVibrato = false;
};
