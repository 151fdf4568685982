#pragma once

#include "AmpHistory.h"

/** The meters of an amplifier stage as the amplifier page sees them: the
    stage's own (input and output) and the output meters of its four mixer
    channels, in the mixer's column order. Plain pointers into the stage,
    valid as long as the stage. */
struct AmpMeterParts
{
    /** Mixer channels in column order. */
    enum Channel
    {
        microphone1 = 0,
        microphone2 = 1,
        room = 2,
        direct = 3,
        numChannels = 4
    };

    AmpHistory* stage = nullptr;
    AmpHistory* channels[numChannels] {};
};
