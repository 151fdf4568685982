#pragma once

#include "QNAmpModule.h"

namespace MesaDouble3CH
{
    /** Channel 1's post-EQ: Bass 150 Hz, Mid 1 kHz, Treble 4.2 kHz peaks and a
        4.5 kHz Presence shelf on their knobs (-6 .. 0 .. +6 dB), then the 2 kHz
        +3 dB push shelf inside a switch that crossfades it in and out.
        Threading: as the blocks it holds. */
    class Ch1PostEQ : public AmpProcessor
    {
    public:
        Ch1PostEQ (float rate, SingleValueControl& bass, SingleValueControl& mid, SingleValueControl& treble,
                   SingleValueControl& presence);

        QNAmpFilter bassFilter, midFilter, trebleFilter, presenceFilter, pushShelf;
        SwitchableAmpProcessor pushSwitch;
    };
} // namespace MesaDouble3CH
