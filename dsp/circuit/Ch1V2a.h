#pragma once

#include "TriodeStage.h"

namespace MesaDouble3CH
{
    namespace detail
    {
        using TR = TerminatedResistor;
        using TC = TerminatedCapacitor;
        using Ch1V2aCathode = Parallel<Parallel<Serie<TR, TC>, TC>, TR>;
        using Ch1V2aNext = Parallel<TR, TC>;
        using Ch1V2aClnSp1 = Serie<Parallel<TR, TC>, Parallel<Serie<TC, TR>, Ch1V2aNext>>;
        using Ch1V2aPshPp3 = Parallel<TR, Serie<Parallel<TR, TC>, Ch1V2aNext>>;
        template <typename X>
        using Ch1V2aPlate = Parallel<ResVoltageSource, Serie<TC, X>>;
    } // namespace detail

    /** Channel 1's second triode: grid through 475 k, cathode 1800 ohm with two
        bypass branches, plate from 394 V through 100 k, and through the 47 nF "cp"
        a network ending in the next stage's load; the output is v("cpNext").
        Threading: built on the amplifier's thread, processed on the audio thread. */
    template <typename X>
    class Ch1V2a : public TriodeStage<ResVoltageSource, detail::Ch1V2aCathode, detail::Ch1V2aPlate<X>>
    {
    public:
        /** Per sample, in place: input volts -> v("cpNext"). n <= 0 does nothing. */
        void process (int n, float* samples) noexcept { this->runBlock (*this, n, samples); }

        /** v("cpNext") of a working copy of the tree: the plate's network ends in ppNext (rpNext | cpNext). */
        template <typename L>
        static auto outputOf (const L& t) noexcept
        {
            return t.plate.right.right.right.right.right.voltage();
        }

        /** A checked output value as a sample. */
        float outputSample (double v) const noexcept { return (float) v; }

        double output() const noexcept { return cpNext->voltage(); }

        std::unique_ptr<ResVoltageSource> Vsrc;
        std::unique_ptr<detail::TR> rk;
        std::unique_ptr<detail::TC> ck;
        std::unique_ptr<detail::TR> rk0;
        std::unique_ptr<detail::TC> ck0;
        std::unique_ptr<Serie<detail::TR, detail::TC>> sk0;
        std::unique_ptr<Parallel<Serie<detail::TR, detail::TC>, detail::TC>> pk0;
        std::unique_ptr<detail::Ch1V2aCathode> pk;
        std::unique_ptr<ResVoltageSource> vdd;
        std::unique_ptr<detail::TC> cpNext;
        std::unique_ptr<detail::TR> rpNext;
        std::unique_ptr<detail::Ch1V2aNext> ppNext;
        std::unique_ptr<detail::TC> cp;
        std::unique_ptr<Serie<detail::TC, X>> sp;
        std::unique_ptr<detail::Ch1V2aPlate<X>> pp;

    protected:
        Ch1V2a() = default;
        /** Builds "Vsrc" .. "ppNext" (the part both variants share). */
        void buildCommon (double T);
        /** Builds "sp", "pp" over x and finishes the stage. */
        void finish (X* x, double sampleRate, const char* variant, StageStart start);
    };

    /** Clean-path V2a: 3.3 M bridged by 39 pF, in series with the load shunted by 2 nF + 20 M. */
    class Ch1V2aCln : public Ch1V2a<detail::Ch1V2aClnSp1>
    {
    public:
        explicit Ch1V2aCln (float sampleRate, StageStart start = StageStart::snapshot);

        static const std::vector<wdf_variables_ranges_of_triodecc>& wvrs_();
        static const char* tableFileName() { return "dualRectifier.ch1.v2a.cln.lktable.dat"; }

        std::unique_ptr<detail::TC> cp0;
        std::unique_ptr<detail::TR> rp0;
        std::unique_ptr<Serie<detail::TC, detail::TR>> sp0;
        std::unique_ptr<Parallel<Serie<detail::TC, detail::TR>, detail::Ch1V2aNext>> pp0;
        std::unique_ptr<detail::TC> cp1;
        std::unique_ptr<detail::TR> rp1;
        std::unique_ptr<Parallel<detail::TR, detail::TC>> pp1;
        std::unique_ptr<detail::Ch1V2aClnSp1> sp1;
    };

    /** Pushed-path V2a: 20 M to ground, then 3.3 M bridged by 2.039 nF in series with the load. */
    class Ch1V2aPsh : public Ch1V2a<detail::Ch1V2aPshPp3>
    {
    public:
        explicit Ch1V2aPsh (float sampleRate, StageStart start = StageStart::snapshot);

        static const std::vector<wdf_variables_ranges_of_triodecc>& wvrs_();
        static const char* tableFileName() { return "dualRectifier.ch1.v2a.psh.lktable.dat"; }

        std::unique_ptr<detail::TC> cp2;
        std::unique_ptr<detail::TR> rp2;
        std::unique_ptr<Parallel<detail::TR, detail::TC>> pp2;
        std::unique_ptr<Serie<Parallel<detail::TR, detail::TC>, detail::Ch1V2aNext>> sp2;
        std::unique_ptr<detail::TR> rp3;
        std::unique_ptr<detail::Ch1V2aPshPp3> pp3;
    };

    extern template class Ch1V2a<detail::Ch1V2aClnSp1>;
    extern template class Ch1V2a<detail::Ch1V2aPshPp3>;
} // namespace MesaDouble3CH
