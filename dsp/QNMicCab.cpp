#include "QNMicCab.h"

#include "QNVectorOps.h"

QNMicCab::QNMicCab (juce::dsp::ConvolutionMessageQueue& queue) : cabinet (std::make_unique<AmpCabinet> (queue))
{
    updateResponseGain();
}

QNMicCab::~QNMicCab() = default;

void QNMicCab::doProcess (int n, float* samples)
{
    cabinet->process (n, samples);
}

void QNMicCab::doProcess (int n, float* const* b)
{
    cabinet->process (n, b);
}

void QNMicCab::process (int n, float* const* out)
{
    if (! hasOutput)
        return;
    n = juce::jmin (n, bufferSize);

    leftGain.syncTarget();
    rightGain.syncTarget();
    polarity.syncTarget();
    responseGain.syncTarget();

    float* b[2] = { bufferLeft.data(), bufferRight.data() };
    const bool meter = meterOn.load (std::memory_order_relaxed);

    if (leftGain.isSmoothing() || rightGain.isSmoothing() || polarity.isSmoothing() || responseGain.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
        {
            const float g = responseGain.getNextValue() * polarity.getNextValue();
            b[0][i] *= leftGain.getNextValue() * g;
            b[1][i] *= rightGain.getNextValue() * g;
        }
        if (meter)
        {
            feed (outputLeft, b[0], n);
            feed (outputRight, b[1], n);
        }
        QNVectorOps::add (out[0], b[0], n);
        QNVectorOps::add (out[1], b[1], n);
        return;
    }

    const float g = responseGain.getAppliedTarget() * polarity.getAppliedTarget();
    const float side[2] = { leftGain.getAppliedTarget(), rightGain.getAppliedTarget() };
    for (int c = 0; c < 2; ++c)
    {
        // A side panned fully away is neither scaled, metered nor added.
        if (side[c] == 0.0f)
            continue;
        QNVectorOps::multiply (b[c], side[c] * g, n);
        if (meter)
            feed (c == 0 ? outputLeft : outputRight, b[c], n);
        QNVectorOps::add (out[c], b[c], n);
    }
}

void QNMicCab::setSampleRate (float rate)
{
    MixableChannel::setSampleRate (rate);
    setPolarityRate (rate);
    Panning::setRampLengthForRate (rate);
    cabinet->setSampleRate (rate);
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
    if (g != responseGain.getTargetValue())
        responseGain.setTargetValue (g);
}
