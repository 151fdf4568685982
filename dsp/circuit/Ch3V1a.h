#pragma once

#include "OutputCurves.h"
#include "TriodeStage.h"

namespace MesaDouble3CH
{
    namespace detail
    {
        using TR = TerminatedResistor;
        using TC = TerminatedCapacitor;
        using Ch3Cathode = Parallel<TR, Serie<TR, TC>>;
        using Ch3V1aOut = Serie<Parallel<TR, TC>, Parallel<Serie<TR, TC>, TR>>;
        using Ch3V1aMid = Serie<Parallel<TC, TR>, Ch3V1aOut>;
        using Ch3V1aPlate = Parallel<ResVoltageSource, Serie<Parallel<TR, Ch3V1aMid>, TC>>;
    } // namespace detail

    /** First triode of channels 2 and 3: grid through 10 k, cathode 1.8 k parallel
        (100 ohm + 1 uF), plate from 413 V through 220 k, output the voltage on the
        next stage's 20 pF input ("CpNext"), shaped by the stage's output curves.
        Threading: built on the amplifier's thread, processed on the audio thread. */
    class Ch3V1a : public TriodeStage<ResVoltageSource, detail::Ch3Cathode, detail::Ch3V1aPlate>
    {
    public:
        /** The flag has no effect. */
        explicit Ch3V1a (float sampleRate, bool = false, StageStart start = StageStart::snapshot);

        /** Per sample, in place: input volts -> the shaped output. */
        void process (int n, float* samples) noexcept { runBlock (*this, n, samples); }

        /** Both channels' stages in one pass (see TriodeStage::runPair). */
        static void processPair (Ch3V1a& left, Ch3V1a& right, int n, float* x, float* y) noexcept
        {
            runPair (left, right, n, x, y);
        }

        /** v("CpNext") of a working copy of the tree. */
        template <typename L>
        static auto outputOf (const L& t) noexcept
        {
            return t.plate.right.left.right.right.right.left.right.voltage();
        }

        /** A checked output value, shaped. */
        float outputSample (double v) const noexcept { return (float) shape ((float) v); }

        /** n output values, as Stepped::stepUnshaped left them, shaped in place
            (each as outputSample gives it). */
        void shapeBlock (int n, float* x) const noexcept { curves->shapeCh3V1a (n, x); }

        double output() const noexcept { return CpNext->voltage(); }

        /** v >= 0: positive curve; -30 <= v < 0: minus the negative curve at -v; below: -21. */
        __attribute__ ((always_inline)) double shape (float v) const noexcept
        {
            if (v >= 0.0f)
                return OutputCurves::read (curves->ch3V1aPos, v);
            if (v >= -30.0f)
                return -OutputCurves::read (curves->ch3V1aNeg, -v);
            return -21.0;
        }

        static const std::vector<wdf_variables_ranges_of_triodecc>& wvrsForNonRawMode_();
        static const char* tableFileName() { return "dualRectifier.ch3.v1a.nonraw.lktable.dat"; }

        std::unique_ptr<ResVoltageSource> Vsrc;
        std::unique_ptr<detail::TR> Rk0, Rk1;
        std::unique_ptr<detail::TC> Ck;
        std::unique_ptr<Serie<detail::TR, detail::TC>> SerieAtCathode;
        std::unique_ptr<detail::Ch3Cathode> ParallelAtCathode;
        std::unique_ptr<Serie<detail::TR, detail::TC>> SerieForRpNextAndCpNext;
        std::unique_ptr<Parallel<Serie<detail::TR, detail::TC>, detail::TR>> ParallelForSpNextAndRout;
        std::unique_ptr<Parallel<detail::TR, detail::TC>> ParallelForRocAnd1nAtPlate;
        std::unique_ptr<detail::Ch3V1aOut> SerieAtPlateOut;
        std::unique_ptr<Parallel<detail::TC, detail::TR>> ParallelFor680kAnd2nAtPlate;
        std::unique_ptr<detail::Ch3V1aMid> SerieForParallelAndSerieAtPlate;
        std::unique_ptr<Parallel<detail::TR, detail::Ch3V1aMid>> ParallelFor2_2MAndSerieAtPlate;
        std::unique_ptr<Serie<Parallel<detail::TR, detail::Ch3V1aMid>, detail::TC>> SerieFor20nAndParallelAtPlate;
        std::unique_ptr<detail::Ch3V1aPlate> ParallelAtPlate;
        std::unique_ptr<ResVoltageSource> VddAtPlate;
        std::unique_ptr<detail::TC> Cp0, Cp1, Cp2, CpNext;
        std::unique_ptr<detail::TR> Rp0, Rp1, Roc, Ro, RpNext;
        float outputPot = 250000.0f;
        /** The network maps of the stage alone and as the left of a pair (see Stepped). */
        FittedNetwork<double> fittedMono;
        FittedNetwork<WDFPair> fittedPair;

    private:
        const OutputCurves* curves = &OutputCurves::get();
    };
} // namespace MesaDouble3CH
