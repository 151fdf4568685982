#pragma once

#include "Ch3V1a.h"

namespace MesaDouble3CH
{
    namespace detail
    {
        using Ch3V2aPlate = Parallel<ResVoltageSource, Serie<TR, TC>>;
    }

    /** Second triode of channels 2 and 3: grid through 10 ohm, cathode as the first
        stage's, plate from 394 V through 100 k, output the voltage across "Rp"
        behind the 20 nF coupling capacitor, scaled by -1000/1475 and shaped.
        Threading: built on the amplifier's thread, processed on the audio thread. */
    class Ch3V2a : public TriodeStage<ResVoltageSource, detail::Ch3Cathode, detail::Ch3V2aPlate>
    {
    public:
        explicit Ch3V2a (float sampleRate, StageStart start = StageStart::snapshot);

        /** Per sample, in place: input volts -> the shaped output. */
        void process (int n, float* samples) noexcept { runBlock (*this, n, samples); }

        /** Both channels' stages in one pass (see TriodeStage::runPair). */
        static void processPair (Ch3V2a& left, Ch3V2a& right, int n, float* x, float* y) noexcept
        {
            runPair (left, right, n, x, y);
        }

        /** v("Rp") of a working copy of the tree. */
        template <typename L>
        static auto outputOf (const L& t) noexcept
        {
            return t.plate.right.left.voltage();
        }

        /** A checked output value, shaped. */
        float outputSample (double v) const noexcept { return (float) shape ((float) v); }

        /** n output values, as Stepped::stepUnshaped left them, shaped in place
            (each as outputSample gives it). */
        void shapeBlock (int n, float* x) const noexcept
        {
            curves->scaleAndShapeCh3V2a (n, x);
        }

        double output() const noexcept { return Rp->voltage(); }

        /** u = v x -1000/1475; above 20 the positive curve, below -70 minus the negative curve at -u. */
        __attribute__ ((always_inline)) double shape (float v) const noexcept
        {
            const float u = v * -1000.0f / 1475.0f;
            if (u > 20.0f)
                return OutputCurves::read (curves->ch3V2aPos, u);
            if (u < -70.0f)
                return -OutputCurves::read (curves->ch3V2aNeg, -u);
            return u;
        }

        static const std::vector<wdf_variables_ranges_of_triodecc>& wvrs_();
        static const char* tableFileName() { return "dualRectifier.ch3.v2a.lktable.dat"; }

        std::unique_ptr<ResVoltageSource> Vsrc;
        std::unique_ptr<detail::TR> rk0, rk1;
        std::unique_ptr<detail::TC> ck;
        std::unique_ptr<Serie<detail::TR, detail::TC>> SerieAtCathode;
        std::unique_ptr<detail::Ch3Cathode> ParallelAtCathode;
        std::unique_ptr<ResVoltageSource> VddAtPlate;
        std::unique_ptr<detail::TC> Cp;
        std::unique_ptr<detail::TR> Rp;
        std::unique_ptr<Serie<detail::TR, detail::TC>> SerieAtPlate;
        std::unique_ptr<detail::Ch3V2aPlate> ParallelAtPlate;
        /** The network maps of the stage alone and as the left of a pair (see Stepped). */
        FittedNetwork<double> fittedMono;
        FittedNetwork<WDFPair> fittedPair;

    private:
        const OutputCurves* curves = &OutputCurves::get();
    };
} // namespace MesaDouble3CH
