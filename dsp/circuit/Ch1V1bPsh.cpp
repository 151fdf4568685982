#include "Ch1V1bPsh.h"

namespace MesaDouble3CH
{
    Ch1V1bPsh::Ch1V1bPsh (float sampleRate) : Ch1V1bBase (sampleRate)
    {
        rp2 = std::make_unique<TR> (330000.0, "rp2");
        cp2 = std::make_unique<TC> (47e-12, T, "cp2");
        sp2p = std::make_unique<Serie<TC, TR>> (cp2.get(), rp2.get(), "sp2p");
        rp2p = std::make_unique<TR> (1.5e6, "rp2p");
        pp2 = std::make_unique<Front> (rp2p.get(), sp2p.get(), "pp2");
        sp3 = std::make_unique<Top> (pp2.get(), sp2.get(), "sp3");
        sp3->calculateDCRes();

        // At rest no current flows: the whole plate voltage lies across "cp1"
        // (a capacitor's wave pair at rest is a = b = its voltage).
        const float rest = pushedCurve (0.0f);
        cp1->a = cp1->b = -(double) rest;
    }
} // namespace MesaDouble3CH
