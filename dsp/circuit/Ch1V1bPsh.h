#pragma once

#include "Ch1V1bBase.h"

namespace MesaDouble3CH
{
    /** Pushed-path V1b: the plate curve into 1.5 M bridged by 47 pF + 330 k,
        then the load network. Built at rest: the coupling capacitor "cp1"
        already holds the 252.47 V the plate sits at with no input, so a new
        stage fed silence gives silence instead of a charging thump.
        Threading: as Ch1V1bBase. */
    class Ch1V1bPsh : public Ch1V1bBase
    {
    public:
        using Front = Parallel<TR, Serie<TC, TR>>;
        using Top = Serie<Front, Coupled>;

        explicit Ch1V1bPsh (float sampleRate);

        /** One sample. */
        float step (float x) noexcept
        {
            Vsrc.process (*sp3, (double) pushedCurve (x));
            return (float) cpNext->voltage();
        }

        /** In place; count <= 0 does nothing. */
        void process (int count, float* samples) noexcept
        {
            for (int i = 0; i < count; ++i)
                samples[i] = step (samples[i]);
        }

        /** The plate voltage at zero input. */
        static constexpr double restVoltage = 252.47;

        std::unique_ptr<TR> rp2;
        std::unique_ptr<TC> cp2;
        std::unique_ptr<Serie<TC, TR>> sp2p;
        std::unique_ptr<TR> rp2p;
        std::unique_ptr<Front> pp2;
        std::unique_ptr<Top> sp3;
    };
} // namespace MesaDouble3CH
