/*
 * Runs a mixer channel in two phases that share the buffers and hasOutput: preprocess() fills
 * them, and process() adds them to the output. Each chunk therefore needs preprocess() first, or
 * process() adds the previous chunk's result again.
 */
#include "MixableChannel.h"

#include "QNVectorOps.h"

MixableChannel::MixableChannel()
{
    fadeOut.stop();
    fadeIn.stop();
}

void MixableChannel::preprocess (int n, const float* const* input) noexcept
{
    // Samples beyond 512 are dropped, not carried over.
    n = juce::jlimit (0, bufferSize, n);
    hasOutput = true;
    const bool on = channelOn.load();
    if (! sounded)
    {
        // Nothing has been heard of the channel yet: the state it was built or restored with
        // holds from the first sample, without fading in or out.
        sounded = true;
        fadeIn.stop();
        fadeOut.stop();
    }

    // An off channel still processes its input while the fade-out runs, so the fade acts on live
    // sound.
    if (! on && ! fadeOut.isRunning())
    {
        hasOutput = false;
        return;
    }

    // The gain stage writes into the channel's buffers, leaving the shared input untouched for
    // others.
    applyGain (n, input, buffers);
    doProcess (n, buffers);

    juce::dsp::AudioBlock<float> block (buffers, 2, (size_t) n);
    if (on)
    {
        if (fadeIn.isRunning())
            fadeIn.processStereo (block, n);
    }
    else
        fadeOut.processStereo (block, n);
}

void MixableChannel::process (int n, float* samples)
{
    if (hasOutput)
        QNVectorOps::add (samples, bufferLeft.data(), juce::jmin (n, bufferSize));
}

void MixableChannel::process (int n, float* const* out)
{
    if (! hasOutput)
        return;
    n = juce::jmin (n, bufferSize);
    QNVectorOps::add (out[0], bufferLeft.data(), n);
    QNVectorOps::add (out[1], bufferRight.data(), n);
}

void MixableChannel::setSampleRate (float rate)
{
    sampleRate = rate;
    fadeOut.setSampleRate (rate);
    fadeIn.setSampleRate (rate);
    setRampLengthForRate (rate);
}

void MixableChannel::reset()
{
    fadeOut.stop();
}

void MixableChannel::setChannelOn (bool on) noexcept
{
    // Repeating the current state must not restart a fade.
    if (channelOn.load() == on)
        return;
    channelOn.exchange (on);
    if (on)
    {
        fadeOut.stop();
        fadeIn.start();
    }
    else
    {
        fadeOut.start();
        fadeIn.stop();
    }
}
