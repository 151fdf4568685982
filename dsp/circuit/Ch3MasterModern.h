#pragma once

#include "WDF.h"

#include <memory>

namespace MesaDouble3CH
{
    /** Channel 2's master network at its fixed setting (0.5): 72 k + 3 nF across
        a 990 k divider whose upper half is bridged by 10 pF; the output is minus
        the voltage across that half.
        Threading: built on the amplifier's thread, processed on the audio thread. */
    class Ch3MasterModern
    {
    public:
        using TR = TerminatedResistor;
        using TC = TerminatedCapacitor;

        explicit Ch3MasterModern (float sampleRate);
        Ch3MasterModern (const Ch3MasterModern&) = delete;
        Ch3MasterModern& operator= (const Ch3MasterModern&) = delete;

        void process (int n, float* samples) noexcept
        {
            auto& tree = *P;
            for (int i = 0; i < n; ++i)
            {
                src.process (tree, (double) samples[i]);
                samples[i] = (float) -Pm->voltage();
            }
        }

        juce::String name { "ch3MasterModern" };
        float firstSetting = 0.5f, masterSetting = 0.5f;
        std::unique_ptr<TR> Rp;
        std::unique_ptr<TC> Cp;
        std::unique_ptr<Serie<TR, TC>> Sp;
        std::unique_ptr<TR> Rm, Rmc;
        std::unique_ptr<TC> Cm;
        std::unique_ptr<Parallel<TC, TR>> Pm;
        std::unique_ptr<Serie<Parallel<TC, TR>, TR>> Sm;
        std::unique_ptr<Parallel<Serie<TR, TC>, Serie<Parallel<TC, TR>, TR>>> P;
        IdealVoltageSource src { "src" };
    };
} // namespace MesaDouble3CH
