#pragma once

#include "WDF.h"

#include <memory>

namespace MesaDouble3CH
{
    /** What both V1b variants of channel 1 share: the pushed plate-voltage
        curve (seven cubic segments on knots -10 .. 20 in steps of 5), the
        clean inverting curve, and the load network every variant ends in:
        the 47 nF + 220 k coupling branch into 250 pF || 1 M with 2 nF + 125 k
        across it. The output is the voltage across "cpNext".
        Threading: built on the amplifier's thread, processed on the audio thread. */
    class Ch1V1bBase
    {
    public:
        using TR = TerminatedResistor;
        using TC = TerminatedCapacitor;
        using Load = Parallel<Serie<TC, TR>, Parallel<TC, TR>>;
        using Coupled = Serie<Serie<TC, TR>, Load>;

        Ch1V1bBase (const Ch1V1bBase&) = delete;
        Ch1V1bBase& operator= (const Ch1V1bBase&) = delete;

        /** Rows (a3, a2, a1, a0) of the pushed curve's segments. */
        static const float ppTable_[7][4];

        /** Pushed plate voltage: 394 below -10, the segments up to 25, then 0.30736 x + 16.992. */
        static float pushedCurve (float x) noexcept;
        /** Clean plate voltage: -30 x, limited to -135.6 above 4.52 and 150 below -5. */
        static float cleanCurve (float x) noexcept
        {
            if (x > 4.52f)
                return -135.6f;
            if (x < -5.0f)
                return 150.0f;
            return -30.0f * x;
        }

        /** The "cpNext" voltage. */
        double output() const noexcept { return cpNext->voltage(); }

        juce::String name { "Ch1V1b" };
        IdealVoltageSource Vsrc { "Vsrc" };
        std::unique_ptr<TR> rpNext;
        std::unique_ptr<TC> cpNext;
        std::unique_ptr<Parallel<TC, TR>> ppNext;
        std::unique_ptr<TC> cp0;
        std::unique_ptr<TR> rp0;
        std::unique_ptr<Serie<TC, TR>> sp0;
        std::unique_ptr<Load> pp0;
        std::unique_ptr<TC> cp1;
        std::unique_ptr<TR> rp1;
        std::unique_ptr<Serie<TC, TR>> sp1;
        std::unique_ptr<Coupled> sp2;

    protected:
        /** Builds "cpNext" .. "sp2" at the rate (T in single precision, widened). */
        explicit Ch1V1bBase (float sampleRate);
        double T = 0.0;
    };
} // namespace MesaDouble3CH
