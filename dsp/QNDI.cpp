#include "QNDI.h"

#include "QNVectorOps.h"

#include <cmath>

QNDI::QNDI() = default;

void QNDI::doProcess (int n, float* const* b)
{
    if (delayLine.needsResize())
        delayLine.resize();
    if (! delayLine.isUsable())
        return;
    for (int i = 0; i < n; ++i)
        delayLine.processSample (b[0][i], b[1][i]);
}

void QNDI::process (int n, float* const* out)
{
    if (! hasOutput)
        return;
    n = juce::jmin (n, bufferSize);

    polarity.syncTarget();
    if (polarity.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
        {
            const float p = polarity.getNextValue();
            out[0][i] += bufferLeft[(size_t) i] * p;
            out[1][i] += bufferRight[(size_t) i] * p;
        }
    }
    else if (polarity.getAppliedTarget() < 0.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            out[0][i] -= bufferLeft[(size_t) i];
            out[1][i] -= bufferRight[(size_t) i];
        }
    }
    else
    {
        QNVectorOps::add (out[0], bufferLeft.data(), n);
        QNVectorOps::add (out[1], bufferRight.data(), n);
    }

    if (meteringThisBlock())
    {
        feed (outputLeft, bufferLeft.data(), n);
        feed (outputRight, bufferRight.data(), n);
    }
}

void QNDI::setSampleRate (float rate)
{
    MixableChannel::setSampleRate (rate);
    setPolarityRate (rate);
    delayLine.changeSampleRate (rate);
    // The longest delay at this rate (at least what 48 kHz needs) is reserved
    // now, so that a later delay change never grows the line on the audio thread.
    const float reserveRate = std::max (rate, 48000.0f);
    delayLine.reserveSamples ((int) std::ceil (reserveRate * maxDelaySeconds) + 1);
    delayLine.resize();
}

void QNDI::reset()
{
    MixableChannel::reset();
    // A delay change still waiting is applied rather than dropped.
    if (delayLine.needsResize())
        delayLine.resize();
    delayLine.reset();
}
