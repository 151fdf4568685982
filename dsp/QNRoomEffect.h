#pragma once

#include "ConvolutionProcessor.h"
#include "PannedChannel.h"

#include <juce_dsp/juce_dsp.h>

/** The room microphone: the amplifier output, uncabineted, through the room
    response (speaker, distance, reflections and a diffuse stereo tail).

    Signal: input x volume -> room convolution -> on/off fade -> x polarity x
    pan side gain -> metered -> added.

    The room response's engine is built when the room is first switched on,
    not before: a room that stays off holds the unit impulse's. Switched on
    after preparation, the response is built on the queue's thread (an
    offline render finishes it between blocks, QNConvolutionLoads); until it
    is in, the room plays its input through the unit impulse, then crossfades
    to the response, unless nothing went through the convolution since
    preparation, in which case it starts with the response at once. Once
    switched on, every preparation builds the response.

    Threading: as PannedChannel; setChannelOn() posts the first build
    (lock-free, no allocation). */
class QNRoomEffect : public PannedChannel
{
public:
    /** Prepares the convolution for 44100 Hz, with the unit impulse until the room is switched on. */
    explicit QNRoomEffect (ConvolutionQueue& queue);

    void doProcess (int numSamples, float* const* buffers) override;
    void process (int numSamples, float* const* out) override;
    using MixableChannel::process;
    /** Re-rates the ramps, prepares the convolution again and reloads the response (also at the same rate). */
    void setSampleRate (float rate) override;
    void reset() override;
    /** Asks for the room response's engine the first time the room is switched on. */
    void setChannelOn (bool on) noexcept override;

    /** The room response's convolution, processed in chunks of the prepared block size;
        its response is set once the room has been switched on. */
    ConvolutionProcessor convolver;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    const float roomGain = 1.0f;
    /** Its size first: the response's lookup in the constructor writes it. */
    int roomResponseSize = 0;
    const char* roomResponse = nullptr;
};
