#pragma once

#include "AmpHistory.h"
#include "MixableChannel.h"
#include "MixableChannelInversion.h"

/** A mixer channel with pan, polarity and level meters: the microphone and
    room channels. After the channel's own processing has filled its buffers,
    mixInto() scales them by the channel's gain, polarity and pan side gains,
    meters them and adds them to the stage's output.

    Threading: as MixableChannel; setPan() from Panning. */
class PannedChannel : public MixableChannel,
                      public Panning,
                      public MixableChannelInversion,
                      public AmpHistory
{
protected:
    /** Adds this chunk (n <= 512) to out. gainRamp, when given, is the channel's
        own ramped gain; otherwise the channel's gain is the constant `gain`.
        A side panned fully away is neither scaled, metered nor added once no
        ramp is moving. */
    void mixInto (int numSamples, float* const* out, QNRampedValue* gainRamp, float gain) noexcept;
};
