/*
 * Runs a block through an owned cabinet convolution and passes the output on to be mixed under a
 * ramped response gain. Rate changes and resets reach both the channel and its cabinet.
 */
#include "QNMicCab.h"

#include "QNVectorOps.h"

QNMicCab::QNMicCab (ConvolutionQueue& queue, bool prepareNow) : cabinet (std::make_unique<AmpCabinet> (queue, prepareNow))
{
    updateResponseGain();
}

QNMicCab::~QNMicCab() = default;

void QNMicCab::doProcess (int n, float* const* b)
{
    cabinet->process (n, b);
}

void QNMicCab::process (int n, float* const* out)
{
    mixInto (n, out, &responseGain, 1.0f);
}

void QNMicCab::setSampleRate (float rate)
{
    MixableChannel::setSampleRate (rate);
    setPolarityRate (rate);
    Panning::setRampLengthForRate (rate);
    cabinet->setSampleRate (rate);
    // The cast drops any fraction: 48000 Hz gives a ramp of 480 samples.
    responseGain.setRampLength ((int) (rate * 0.01f));
}

void QNMicCab::reset()
{
    MixableChannel::reset();
    cabinet->reset();
}

void QNMicCab::updateResponseGain() noexcept
{
    const float db = cabinet->responses[(size_t) cabinet->currentIndex].gainDb;
    const float g = QNVectorOps::dbToGain (db);
    // An unchanged target is not set again, so a ramp already heading there is left alone.
    if (g != responseGain.getTargetValue())
        responseGain.setTargetValue (g);
}
