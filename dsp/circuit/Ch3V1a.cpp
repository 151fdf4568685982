/*
 * Builds the wave digital tree of one triode stage from resistor, capacitor and source leaves
 * joined by two-child series and parallel adaptors. The adaptors get raw pointers while the
 * unique_ptr members own the nodes, so each child is made before its parent. The finished grid,
 * cathode and plate ports go to finishConstruction last; the table ranges come separately from a
 * static list.
 */
#include "Ch3V1a.h"

namespace MesaDouble3CH
{
    using namespace detail;

    Ch3V1a::Ch3V1a (float sampleRate, bool, StageStart start)
    {
        const double T = 1.0 / (double) sampleRate;
        Vsrc = std::make_unique<ResVoltageSource> (10000.0, 0.0, "Vsrc");
        Rk0 = std::make_unique<TR> (1800.0, "Rk0");
        Rk1 = std::make_unique<TR> (100.0, "Rk1");
        Ck = std::make_unique<TC> (1e-6, T, "Ck");
        SerieAtCathode = std::make_unique<Serie<TR, TC>> (Rk1.get(), Ck.get(), "SerieAtCathode");
        ParallelAtCathode = std::make_unique<Ch3Cathode> (Rk0.get(), SerieAtCathode.get(), "ParallelAtCathode");
        RpNext = std::make_unique<TR> (475000.0, "RpNext");
        CpNext = std::make_unique<TC> (20e-12, T, "CpNext");
        SerieForRpNextAndCpNext = std::make_unique<Serie<TR, TC>> (RpNext.get(), CpNext.get(), "SerieForRpNextAndCpNext");
        // The 250 k pot is split at 0.9: Ro is 225 k and Roc the remaining 25 k, so the total
        // stays 250 k. At DC no current flows into CpNext, and the output is 225/250 of the
        // voltage over the two. Cp2 bypasses Roc, so above about 6.4 kHz (25 k with 1 nF) that
        // loss shrinks.
        const float ro = outputPot * 0.9f;
        Ro = std::make_unique<TR> ((double) ro, "Ro");
        ParallelForSpNextAndRout = std::make_unique<Parallel<Serie<TR, TC>, TR>> (SerieForRpNextAndCpNext.get(), Ro.get(),
                                                                                  "ParallelForSpNextAndRout");
        Roc = std::make_unique<TR> ((double) (outputPot - ro), "Roc");
        Cp2 = std::make_unique<TC> (1e-9, T, "Cp2");
        ParallelForRocAnd1nAtPlate = std::make_unique<Parallel<TR, TC>> (Roc.get(), Cp2.get(), "ParallelForRocAnd1nAtPlate");
        SerieAtPlateOut = std::make_unique<Ch3V1aOut> (ParallelForRocAnd1nAtPlate.get(), ParallelForSpNextAndRout.get(),
                                                       "SerieAtPlateOut");
        Cp1 = std::make_unique<TC> (2.082e-9, T, "Cp1");
        Rp1 = std::make_unique<TR> (519400.0, "Rp1");
        ParallelFor680kAnd2nAtPlate = std::make_unique<Parallel<TC, TR>> (Cp1.get(), Rp1.get(), "ParallelFor680kAnd2nAtPlate");
        SerieForParallelAndSerieAtPlate = std::make_unique<Ch3V1aMid> (ParallelFor680kAnd2nAtPlate.get(), SerieAtPlateOut.get(),
                                                                       "SerieForParallelAndSerieAtPlate");
        SerieForParallelAndSerieAtPlate->calculateDCRes();
        Rp0 = std::make_unique<TR> (2.2e6, "Rp0");
        ParallelFor2_2MAndSerieAtPlate = std::make_unique<Parallel<TR, Ch3V1aMid>> (
            Rp0.get(), SerieForParallelAndSerieAtPlate.get(), "ParallelFor2.2MAndSerieAtPlate");
        Cp0 = std::make_unique<TC> (20e-9, T, "Cp0");
        // Cp0 is in series with the whole output branch, which keeps the supply's DC away from
        // CpNext.
        SerieFor20nAndParallelAtPlate = std::make_unique<Serie<Parallel<TR, Ch3V1aMid>, TC>> (
            ParallelFor2_2MAndSerieAtPlate.get(), Cp0.get(), "SerieFor20nAndParallelAtPlate");
        VddAtPlate = std::make_unique<ResVoltageSource> (220000.0, 413.0, "VddAtPlate");
        // outputOf reaches CpNext from this node by going right, left, right, right, right, left,
        // right, so a change of child order at any level must be matched in that path and in the
        // type aliases.
        ParallelAtPlate = std::make_unique<Ch3V1aPlate> (VddAtPlate.get(), SerieFor20nAndParallelAtPlate.get(), "ParallelAtPlate");
        finishConstruction ("Ch3V1a", Vsrc.get(), ParallelAtCathode.get(), ParallelAtPlate.get(),
                            "v1a_ch3_dualrectifier_ipsolver", "dualrectifier.v1a.ch3", "Ch3V1a", sampleRate, start);
    }

    // Each triple reads low, high, step: 245 to 310 by 0.5 gives the 131 points. The list is built
    // on the first call and the returned reference stays valid.
    const std::vector<wdf_variables_ranges_of_triodecc>& Ch3V1a::wvrsForNonRawMode_()
    {
        // The plate wave of this circuit at rest is about 287 V (the plate port is
        // about 99.7 k), and a +-1 V grid swing keeps it within 255 .. 310 V; the
        // plate axis covers that with the same 131 points.
        static const std::vector<wdf_variables_ranges_of_triodecc> r { { 1.5f, 2.1f, 0.02f, 245.0f, 310.0f, 0.5f, -1.0f, 1.0f, 0.01f } };
        return r;
    }
} // namespace MesaDouble3CH
