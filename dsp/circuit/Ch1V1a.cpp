/*
 * Builds the wave-digital tree of a triode stage from its parts up and hands the finished grid,
 * cathode and plate branches to the TriodeStage base, which step() then drives through setInput()
 * and cycle(). The tone stack TS is part of the plate tree, so each tone stack type gives a class
 * with its own table regions and file name. Nodes take raw pointers to their children, so a child
 * has to exist before the node above it.
 */
#include "Ch1V1a.h"

namespace MesaDouble3CH
{
    template <typename TS>
    Ch1V1a<TS>::Ch1V1a (float sampleRate, const char* variant, StageStart start)
    {
        // The period is rounded to single precision before it is widened; both capacitors and the
        // tone stack get this same T.
        const double T = (double) (1.0f / sampleRate);
        Vsrc = std::make_unique<ResVoltageSource> (1.0, 0.0, "Vsrc");
        Rk = std::make_unique<TerminatedResistor> (1800.0, "Rk");
        Rk1 = std::make_unique<TerminatedResistor> (100.0, "Rk1");
        Ck1 = std::make_unique<TerminatedCapacitor> (1e-6, T, "Ck1");
        SerieAtCathode = std::make_unique<Serie<TerminatedResistor, TerminatedCapacitor>> (Rk1.get(), Ck1.get(), "SerieAtCathode");
        ParallelAtCathode = std::make_unique<detail::Ch1V1aCathode> (Rk.get(), SerieAtCathode.get(), "ParallelAtCathode");
        Vdd = std::make_unique<ResVoltageSource> (200000.0, 413.0, "Vdd");
        Cp = std::make_unique<TerminatedCapacitor> (1e-9, T, "Cp");
        ch1ts = std::make_unique<TS> (T);
        ParallelOfTS = std::make_unique<Parallel<TS, TerminatedCapacitor>> (ch1ts.get(), Cp.get(), "ParallelOfTS");
        ParallelOfVdd = std::make_unique<detail::Ch1V1aPlate<TS>> (ParallelOfTS.get(), Vdd.get(), "ParallelOfVdd");
        this->finishConstruction ("Ch1V1a", Vsrc.get(), ParallelAtCathode.get(), ParallelOfVdd.get(),
                                  "v1a_ch1_dualrectifier_ipsolver", "dualrectifier.v1a.ch1", variant, sampleRate, start);
    }

    template <>
    const std::vector<wdf_variables_ranges_of_triodecc>& Ch1V1a<Ch1ToneStackCln>::wvrs_()
    {
        // Built on the first call and kept, so the returned reference stays valid.
        static const std::vector<wdf_variables_ranges_of_triodecc> r { { 1.6f, 2.2f, 0.04f, 160.0f, 230.0f, 0.5f, -1.0f, 1.0f, 0.02f } };
        return r;
    }

    template <>
    const std::vector<wdf_variables_ranges_of_triodecc>& Ch1V1a<Ch1ToneStackPsh>::wvrs_()
    {
        static const std::vector<wdf_variables_ranges_of_triodecc> r { { 1.7f, 2.1f, 0.01f, 170.0f, 225.0f, 0.1f, -1.0f, 1.0f, 0.01f } };
        return r;
    }

    template <>
    const char* Ch1V1a<Ch1ToneStackCln>::tableFileName() { return "dualRectifier.ch1.v1a.cln.lktable.dat"; }
    template <>
    const char* Ch1V1a<Ch1ToneStackPsh>::tableFileName() { return "dualRectifier.ch1.v1a.psh.lktable.dat"; }

    // The constructor's body is visible only here, so another tone stack type needs its own line
    // besides its wvrs_() and tableFileName().
    template class Ch1V1a<Ch1ToneStackCln>;
    template class Ch1V1a<Ch1ToneStackPsh>;
} // namespace MesaDouble3CH
