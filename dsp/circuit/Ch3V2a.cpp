/*
 * Assembles a triode stage's wave digital tree from the leaves upward, then passes its grid,
 * cathode and plate ports to finishConstruction; a static list gives the table ranges.
 */
#include "Ch3V2a.h"

namespace MesaDouble3CH
{
    using namespace detail;

    Ch3V2a::Ch3V2a (float sampleRate, StageStart start)
    {
        const double T = 1.0 / (double) sampleRate;
        Vsrc = std::make_unique<ResVoltageSource> (10.0, 0.0, "Vsrc");
        rk1 = std::make_unique<TR> (100.0, "rk1");
        ck = std::make_unique<TC> (1e-6, T, "ck");
        SerieAtCathode = std::make_unique<Serie<TR, TC>> (rk1.get(), ck.get(), "SerieAtCathode");
        rk0 = std::make_unique<TR> (1800.0, "rk0");
        ParallelAtCathode = std::make_unique<Ch3Cathode> (rk0.get(), SerieAtCathode.get(), "ParallelAtCathode");
        // outputOf reads this resistor as plate.right.left, so it must stay the left child of
        // SerieAtPlate. shape() then scales its voltage by -1000/1475: 14.75 V here becomes -10.
        Rp = std::make_unique<TR> (1.475e6, "Rp");
        Cp = std::make_unique<TC> (20e-9, T, "Cp");
        SerieAtPlate = std::make_unique<Serie<TR, TC>> (Rp.get(), Cp.get(), "SerieAtPlate");
        VddAtPlate = std::make_unique<ResVoltageSource> (100000.0, 394.0, "VddAtPlate");
        ParallelAtPlate = std::make_unique<Ch3V2aPlate> (VddAtPlate.get(), SerieAtPlate.get(), "ParallelAtPlate");
        finishConstruction ("Ch3V2a", Vsrc.get(), ParallelAtCathode.get(), ParallelAtPlate.get(),
                            "v2a_ch3_dualrectifier_ipsolver", "dualrectifier.v2a.ch3", "Ch3V2a", sampleRate, start);
    }

    const std::vector<wdf_variables_ranges_of_triodecc>& Ch3V2a::wvrs_()
    {
        // The rows share the first two axes and split the third at -2 and 2, finest in the middle
        // (step 0.01, against 0.5 below and 0.05 above). Each row starts where the one before
        // ends, which leaves no gap.
        static const std::vector<wdf_variables_ranges_of_triodecc> r {
            { 1.1f, 4.2f, 0.02f, 382.0f, 387.0f, 0.2f, -22.0f, -2.0f, 0.5f },
            { 1.1f, 4.2f, 0.02f, 382.0f, 387.0f, 0.2f, -2.0f, 2.0f, 0.01f },
            { 1.1f, 4.2f, 0.02f, 382.0f, 387.0f, 0.2f, 2.0f, 4.7f, 0.05f }
        };
        return r;
    }
} // namespace MesaDouble3CH
