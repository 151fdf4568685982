#pragma once

#include "QNAmpUtility.h"

#include <atomic>

/** Phase-invert switch of a mixer channel: the polarity ramps between +1 and
    -1 over 0.1 s, passing through silence half-way.

    Threading: setInverted() on the thread that owns the channel's settings;
    the polarity ramp on the audio thread; setPolarityRate() at preparation. */
class MixableChannelInversion
{
public:
    virtual ~MixableChannelInversion() = default;

    /** Nothing when the flag is already so; otherwise ramps to -1 (inverted) or +1. */
    void setInverted (bool flag) noexcept;
    /** Ramp length floor(rampSeconds x rate); the polarity jumps to its target. */
    void setPolarityRate (float rate) noexcept;

    std::atomic<bool> inverted { false };
    float rampSeconds = 0.1f;
    QNRampedValue polarity { 1.0f, 4410 };
};
