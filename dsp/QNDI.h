#pragma once

#include "AmpHistory.h"
#include "MixableChannel.h"
#include "MixableChannelInversion.h"
#include "QNBuffer.h"

/** The direct channel: the stage's dry input, delayed by 1 sample up to 5 ms.

    Signal: input x volume -> delay line -> on/off fade -> metered -> x polarity -> added.

    Threading: as MixableChannel. The delay time is changed on the thread that
    owns the settings (changeDelayTime on delayLine); the audio thread resizes
    the line before its next use, within the storage reserved at preparation,
    so that it never allocates. */
class QNDI : public MixableChannel,
             public MixableChannelInversion,
             public AmpHistory
{
public:
    /** Longest direct delay the line is prepared for, in seconds. */
    static constexpr float maxDelaySeconds = 0.005f;

    QNDI();

    void doProcess (int numSamples, float* const* buffers) override;
    void process (int numSamples, float* const* out) override;
    using MixableChannel::process;
    /** Re-rates fades, volume, polarity and the line; reserves 5 ms of storage and sizes the line. */
    void setSampleRate (float rate) override;
    /** Stops the fade-out and clears the line. */
    void reset() override;

    CircularBufferStereo delayLine { 44100.0f, 0.0f };
};
