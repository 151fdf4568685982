#pragma once

#include "AmpCabinet.h"
#include "PannedChannel.h"

#include <memory>

/** A microphone channel: the amplifier output through its own cabinet.

    Signal: input x volume -> cabinet convolution -> on/off fade -> x response
    gain x polarity x pan side gain -> metered -> added. The response gain is
    the make-up gain of the selected cabinet entry, ramped over 10 ms.

    Threading: as MixableChannel; the cabinet selection and
    updateResponseGain() on the thread that owns the settings; setPan() from
    Panning. */
class QNMicCab : public PannedChannel
{
public:
    /** A channel with cabinet 0 and microphone 1 loaded; its response gain ramps up from 0.
        prepareNow: as AmpCabinet's. */
    explicit QNMicCab (ConvolutionQueue& queue, bool prepareNow = true);
    ~QNMicCab() override;

    void doProcess (int numSamples, float* const* buffers) override;
    void process (int numSamples, float* const* out) override;
    using MixableChannel::process;
    void setSampleRate (float rate) override;
    /** Prepares the cabinet at rate unless it is prepared at it already (a
        cabinet built to wait for its first rate is not), and nothing else:
        the channel's ramps stay as they are. */
    void prepareCabinet (float rate) { cabinet->setSampleRate (rate); }
    void reset() override;

    /** Ramps the response gain to the make-up gain of the entry now selected. */
    void updateResponseGain() noexcept;

    std::unique_ptr<AmpCabinet> cabinet;
    QNRampedValue responseGain { 0.0f, 440 };
};
