/*
 * Builds the passive master network from its parts up, ending in the tree P that process() and the
 * mono block run.
 */
#include "Ch3MasterModern.h"

namespace MesaDouble3CH
{
    Ch3MasterModern::Ch3MasterModern (float sampleRate)
    {
        const double T = 1.0 / (double) sampleRate;
        Rp = std::make_unique<TR> (72000.0, "Rp");
        Cp = std::make_unique<TC> (3e-9, T, "Cp");
        Sp = std::make_unique<Serie<TR, TC>> (Rp.get(), Cp.get(), "Sp");
        // At 0.5 both halves are 495000 ohm. The setting is read only here, so a later change of
        // masterSetting leaves the resistors as they are.
        Rm = std::make_unique<TR> ((double) (990000.0f * masterSetting), "Rm");
        Rmc = std::make_unique<TR> ((double) (990000.0f * (1.0f - masterSetting)), "Rmc");
        Cm = std::make_unique<TC> (1e-11, T, "Cm");
        Pm = std::make_unique<Parallel<TC, TR>> (Cm.get(), Rm.get(), "Pm");
        Sm = std::make_unique<Serie<Parallel<TC, TR>, TR>> (Pm.get(), Rmc.get(), "Sm");
        P = std::make_unique<std::remove_reference_t<decltype (*P)>> (Sp.get(), Sm.get(), "P");
    }
} // namespace MesaDouble3CH
