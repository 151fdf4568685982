#pragma once

#include "OutputCurves.h"
#include "QNAmpModule.h"
#include "WDF.h"

#include <memory>

namespace MesaDouble3CH
{
    /** Channel 1's gain stage between V1a and V2a: a passive network (a 250 k
        pot fixed at 0.99 with 120 pF across its small side, loaded by 475 k +
        20 pF), the channel's Gain knob as a smoothed gain, and an asymmetric
        soft clipper (+2.4 V / -10 V).

        The gain starts at the knob's level (no start-up ramp); knob moves ramp
        over 0.1 s at the stage's rate.
        Threading: built on the amplifier's thread; process() on the audio
        thread; the knob may move from any thread (the gain target is atomic). */
    class Ch1Gain
    {
    public:
        Ch1Gain (float sampleRate, SingleValueControl* gainControl, GainHelperV2 curve);
        Ch1Gain (const Ch1Gain&) = delete;
        Ch1Gain& operator= (const Ch1Gain&) = delete;

        /** In place: network, gain, clipper. n <= 0 does nothing. */
        void process (int n, float* x) noexcept;

        /** The clipper alone: +x above 4 gives 2.4, below -15 gives -10, the curves between. */
        static float clip (float x) noexcept;

        /** Jumps the gain to its knob target (after a rebuild). */
        void settleGain() noexcept;

        juce::String name { "Ch1Gain" };
        QNAmpGainWrap gainWrap;
        IdealVoltageSource vsrc { "vsrc" };
        std::unique_ptr<TerminatedResistor> Rg0, Rg1, Rnex;
        std::unique_ptr<TerminatedCapacitor> c0, Cnex;
        std::unique_ptr<Serie<TerminatedResistor, TerminatedCapacitor>> SerialNext;
        std::unique_ptr<Parallel<TerminatedCapacitor, TerminatedResistor>> pg;
        std::unique_ptr<Parallel<Serie<TerminatedResistor, TerminatedCapacitor>, TerminatedResistor>> p;
        std::unique_ptr<Serie<Parallel<TerminatedCapacitor, TerminatedResistor>,
                              Parallel<Serie<TerminatedResistor, TerminatedCapacitor>, TerminatedResistor>>>
            s;
    };
} // namespace MesaDouble3CH
