#pragma once

#include "ConvolutionProcessor.h"
#include "PannedChannel.h"

#include <juce_dsp/juce_dsp.h>

/** The room microphone: the amplifier output, uncabineted, through the room
    response (speaker, distance, reflections and a diffuse stereo tail).

    Signal: input x volume -> room convolution -> on/off fade -> x polarity x
    pan side gain -> metered -> added.

    Threading: as PannedChannel. */
class QNRoomEffect : public PannedChannel
{
public:
    /** Prepares the convolution for 44100 Hz and loads the room response. */
    explicit QNRoomEffect (ConvolutionQueue& queue);

    void doProcess (int numSamples, float* const* buffers) override;
    void process (int numSamples, float* const* out) override;
    using MixableChannel::process;
    /** Re-rates the ramps, prepares the convolution again and reloads the response (also at the same rate). */
    void setSampleRate (float rate) override;
    void reset() override;

    /** The room response's convolution, processed in chunks of the prepared block size. */
    ConvolutionProcessor convolver;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    const float roomGain = 1.0f;
    /** Its size first: the response's lookup in the constructor writes it. */
    int roomResponseSize = 0;
    const char* roomResponse = nullptr;
};
