#pragma once

#include "QNAmpUtility.h"

/** The volume of a mixer channel (and of the amplifier stage) as a linear
    gain, 0.0 .. 2.0, ramped over 0.1 s.

    Threading: adjustVolume() on the thread that owns the settings (it only
    requests a target); the gain is applied on the audio thread. */
class MixableChannelGain : public VolCtrl
{
public:
    MixableChannelGain() noexcept;

    /** Clamps to 0.0 .. 2.0 and ramps there; the current target does nothing. */
    void adjustVolume (float linearGain) override;
};
