/*
 * Scales the channel's two buffers in place by gain, polarity and side gain, feeds the level
 * meters and adds the result to the caller's output. A single ramp still moving sends the whole
 * chunk through a sample-by-sample loop; otherwise each side gets one constant factor and vector
 * passes.
 */
#include "PannedChannel.h"

#include "QNVectorOps.h"

void PannedChannel::mixInto (int n, float* const* out, QNRampedValue* gainRamp, float gain) noexcept
{
    if (! hasOutput)
        return;
    n = juce::jmin (n, bufferSize);

    leftGain.syncTarget();
    rightGain.syncTarget();
    polarity.syncTarget();
    if (gainRamp != nullptr)
        gainRamp->syncTarget();

    float* b[2] = { bufferLeft.data(), bufferRight.data() };
    const bool meter = meteringThisBlock();

    if (leftGain.isSmoothing() || rightGain.isSmoothing() || polarity.isSmoothing()
        || (gainRamp != nullptr && gainRamp->isSmoothing()))
    {
        for (int i = 0; i < n; ++i)
        {
            // Taken once per sample and shared by both sides: a second getNextValue() for the
            // right side would run the gain and polarity ramps at double speed.
            const float g = (gainRamp != nullptr ? gainRamp->getNextValue() : gain) * polarity.getNextValue();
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

    const float g = (gainRamp != nullptr ? gainRamp->getAppliedTarget() : gain) * polarity.getAppliedTarget();
    const float side[2] = { leftGain.getAppliedTarget(), rightGain.getAppliedTarget() };
    for (int c = 0; c < 2; ++c)
    {
        if (side[c] == 0.0f)
            continue;
        QNVectorOps::multiply (b[c], side[c] * g, n);
        if (meter)
            feed (c == 0 ? outputLeft : outputRight, b[c], n);
        QNVectorOps::add (out[c], b[c], n);
    }
}
