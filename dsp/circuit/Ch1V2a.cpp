/*
 * Builds channel 1's second triode stage in two variants with different networks behind the
 * coupling capacitor. A variant's constructor first has buildCommon() make the grid, the cathode
 * and the next stage's load, then wraps that load in its own network, and last calls finish(),
 * which closes the plate tree over it and completes the stage. The base class owns the shared
 * parts and the variant owns its network, while the tree links them by raw pointers.
 */
#include "Ch1V2a.h"

namespace MesaDouble3CH
{
    using namespace detail;

    // Has to run before the variant builds its network, which takes ppNext as a child. T must be
    // the period the variant uses for its own capacitors.
    template <typename X>
    void Ch1V2a<X>::buildCommon (double T)
    {
        Vsrc = std::make_unique<ResVoltageSource> (475000.0, 0.0, "Vsrc");
        rk = std::make_unique<TR> (1800.0, "rk");
        rk0 = std::make_unique<TR> (100.0, "rk0");
        ck0 = std::make_unique<TC> (1e-6, T, "ck0");
        ck = std::make_unique<TC> (15e-6, T, "ck");
        sk0 = std::make_unique<Serie<TR, TC>> (rk0.get(), ck0.get(), "sk0");
        pk0 = std::make_unique<Parallel<Serie<TR, TC>, TC>> (sk0.get(), ck.get(), "pk0");
        pk = std::make_unique<Ch1V2aCathode> (pk0.get(), rk.get(), "pk");
        vdd = std::make_unique<ResVoltageSource> (100000.0, 394.0, "vdd");
        cp = std::make_unique<TC> (47e-9, T, "cp");
        rpNext = std::make_unique<TR> (330000.0, "rpNext");
        cpNext = std::make_unique<TC> (47e-12, T, "cpNext");
        // cpNext has to be the right child: outputOf() goes right five times from the plate,
        // through sp, the variant's network, a node inside it and ppNext, to cpNext. Both variants
        // keep to that path.
        ppNext = std::make_unique<Ch1V2aNext> (rpNext.get(), cpNext.get(), "ppNext");
    }

    template <typename X>
    void Ch1V2a<X>::finish (X* x, double sampleRate, const char* variant, StageStart start)
    {
        sp = std::make_unique<Serie<TC, X>> (cp.get(), x, "sp");
        pp = std::make_unique<Ch1V2aPlate<X>> (vdd.get(), sp.get(), "pp");
        this->finishConstruction ("Ch1V2a", Vsrc.get(), pk.get(), pp.get(), "v2a_ch1_dualrectifier_ipsolver",
                                  "dualrectifier.v2a.ch1", variant, sampleRate, start);
    }

    template class Ch1V2a<Ch1V2aClnSp1>;
    template class Ch1V2a<Ch1V2aPshPp3>;

    Ch1V2aCln::Ch1V2aCln (float sampleRate, StageStart start)
    {
        const double T = (double) (1.0f / sampleRate);
        buildCommon (T);
        cp0 = std::make_unique<TC> (2e-9, T, "cp0");
        rp0 = std::make_unique<TR> (20e6, "rp0");
        sp0 = std::make_unique<Serie<TC, TR>> (cp0.get(), rp0.get(), "sp0");
        pp0 = std::make_unique<Parallel<Serie<TC, TR>, Ch1V2aNext>> (sp0.get(), ppNext.get(), "pp0");
        rp1 = std::make_unique<TR> (3.3e6, "rp1");
        cp1 = std::make_unique<TC> (39e-12, T, "cp1");
        pp1 = std::make_unique<Parallel<TR, TC>> (rp1.get(), cp1.get(), "pp1");
        sp1 = std::make_unique<Ch1V2aClnSp1> (pp1.get(), pp0.get(), "sp1");
        sp1->calculateDCRes();
        finish (sp1.get(), sampleRate, "Ch1V2a_cln", start);
    }

    const std::vector<wdf_variables_ranges_of_triodecc>& Ch1V2aCln::wvrs_()
    {
        static const std::vector<wdf_variables_ranges_of_triodecc> r { { 2.4f, 2.6f, 0.01f, 330.0f, 395.0f, 1.0f, -4.5f, 2.5f, 0.02f } };
        return r;
    }

    Ch1V2aPsh::Ch1V2aPsh (float sampleRate, StageStart start)
    {
        const double T = (double) (1.0f / sampleRate);
        buildCommon (T);
        rp2 = std::make_unique<TR> (3.3e6, "rp2");
        // The value equals 39 pF plus 2 nF, the two capacitances of the clean path's network,
        // added as for capacitors in parallel.
        cp2 = std::make_unique<TC> (2.039e-9, T, "cp2");
        pp2 = std::make_unique<Parallel<TR, TC>> (rp2.get(), cp2.get(), "pp2");
        sp2 = std::make_unique<Serie<Parallel<TR, TC>, Ch1V2aNext>> (pp2.get(), ppNext.get(), "sp2");
        rp3 = std::make_unique<TR> (20e6, "rp3");
        pp3 = std::make_unique<Ch1V2aPshPp3> (rp3.get(), sp2.get(), "pp3");
        finish (pp3.get(), sampleRate, "Ch1V2a_psh", start);
    }

    const std::vector<wdf_variables_ranges_of_triodecc>& Ch1V2aPsh::wvrs_()
    {
        // The two entries share their first six values and meet at -4.0; the last value is 0.1 in
        // the lower one and 0.01 in the upper.
        static const std::vector<wdf_variables_ranges_of_triodecc> r {
            { 2.4f, 2.78f, 0.005f, 270.0f, 385.0f, 1.0f, -10.0f, -4.0f, 0.1f },
            { 2.4f, 2.78f, 0.005f, 270.0f, 385.0f, 1.0f, -4.0f, 2.4f, 0.01f }
        };
        return r;
    }
} // namespace MesaDouble3CH
