#include "QNRoomEffect.h"

#include "BinaryDataCab.h"
#include "QNVectorOps.h"

QNRoomEffect::QNRoomEffect (juce::dsp::ConvolutionMessageQueue& queue)
    : convolution (juce::dsp::Convolution::Latency { 0 }, queue),
      roomResponse (BinaryDataCab::getNamedResource ("room_wav", roomResponseSize))
{
    loadResponse();
    convolution.prepare (spec);
}

void QNRoomEffect::loadResponse()
{
    if (roomResponse != nullptr && roomResponseSize > 0)
        convolution.loadImpulseResponse (roomResponse, (size_t) roomResponseSize, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, 0, juce::dsp::Convolution::Normalise::yes);
}

void QNRoomEffect::run (int n, float* const* channels, size_t numChannels) noexcept
{
    const int chunkSize = (int) spec.maximumBlockSize;
    for (int done = 0; done < n;)
    {
        const int k = std::min (chunkSize, n - done);
        float* chunk[2] = { channels[0] + done, numChannels > 1 ? channels[1] + done : nullptr };
        juce::dsp::AudioBlock<float> block (chunk, numChannels, (size_t) k);
        juce::dsp::ProcessContextReplacing<float> context (block);
        convolution.process (context);
        done += k;
    }
}

void QNRoomEffect::doProcess (int n, float* samples)
{
    float* channels[1] = { samples };
    run (n, channels, 1);
}

void QNRoomEffect::doProcess (int n, float* const* b)
{
    run (n, b, 2);
}

void QNRoomEffect::process (int n, float* const* out)
{
    mixInto (n, out, nullptr, roomGain);
}

void QNRoomEffect::setSampleRate (float rate)
{
    MixableChannel::setSampleRate (rate);
    setPolarityRate (rate);
    Panning::setRampLengthForRate (rate);
    spec.sampleRate = rate;
    convolution.reset();
    loadResponse();
    convolution.prepare (spec);
}

void QNRoomEffect::reset()
{
    MixableChannel::reset();
    convolution.reset();
}
