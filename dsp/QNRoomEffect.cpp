#include "QNRoomEffect.h"

#include "BinaryDataCab.h"
#include "QNVectorOps.h"

QNRoomEffect::QNRoomEffect (ConvolutionQueue& queue)
    : convolver (queue),
      roomResponse (BinaryDataCab::getNamedResource ("room_wav", roomResponseSize))
{
    convolver.prepare (spec);
}

void QNRoomEffect::setChannelOn (bool on) noexcept
{
    // Posted before the channel counts as on, so that the block that first plays it
    // finds the build asked for.
    if (on && convolver.responseData == nullptr)
        convolver.load (roomResponse, roomResponseSize);
    MixableChannel::setChannelOn (on);
}

void QNRoomEffect::doProcess (int n, float* const* b)
{
    convolver.process (n, b);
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
    convolver.prepare (spec);
}

void QNRoomEffect::reset()
{
    MixableChannel::reset();
    convolver.reset();
}
