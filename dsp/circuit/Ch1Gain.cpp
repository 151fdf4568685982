/*
 * Runs a block through a passive network, a smoothed gain and a static clipper, in that order and
 * in place. The constructor builds the network from its elements up, since each adaptor takes
 * pointers to parts that must already exist. process() drives the tree s from vsrc and takes the
 * voltage across Cnex as the network's output.
 */
#include "Ch1Gain.h"

#include <cmath>

namespace MesaDouble3CH
{
    Ch1Gain::Ch1Gain (float sampleRate, SingleValueControl* gainControl, GainHelperV2 curve)
        : gainWrap (gainControl, curve)
    {
        const double T = 1.0 / (double) sampleRate;
        Rnex = std::make_unique<TerminatedResistor> (475000.0, "Rnex");
        Cnex = std::make_unique<TerminatedCapacitor> (20e-12, T, "Cnex");
        SerialNext = std::make_unique<Serie<TerminatedResistor, TerminatedCapacitor>> (Rnex.get(), Cnex.get(), "SerialNext");
        c0 = std::make_unique<TerminatedCapacitor> (120e-12, T, "c0");
        // The pot's two parts always add up to 250 k: about 247.5 k here and 2.5 k in Rg0.
        const double upper = 250000.0 * (double) 0.99f;
        Rg1 = std::make_unique<TerminatedResistor> (upper, "Rg1");
        Rg0 = std::make_unique<TerminatedResistor> (250000.0 - upper, "Rg0");
        p = std::make_unique<Parallel<Serie<TerminatedResistor, TerminatedCapacitor>, TerminatedResistor>> (SerialNext.get(),
                                                                                                          Rg1.get(), "p");
        pg = std::make_unique<Parallel<TerminatedCapacitor, TerminatedResistor>> (c0.get(), Rg0.get(), "pg");
        s = std::make_unique<std::remove_reference_t<decltype (*s)>> (pg.get(), p.get(), "s");
        gainWrap.gain.setSampleRate (sampleRate);
        // Kept because settleGain() passes this rate to the gain again.
        gainWrap.sampleRate = sampleRate;
    }

    float Ch1Gain::clip (float x) noexcept
    {
        const auto& c = OutputCurves::get();
        // Tests the sign bit, so -0.0 takes the negative curve. That table is read by magnitude
        // and its result negated: -15 reads at 15.
        if (! std::signbit (x))
            return x > 4.0f ? 2.4f : (float) OutputCurves::read (c.ch1GainPos, x);
        return x < -15.0f ? -10.0f : -(float) OutputCurves::read (c.ch1GainNeg, -x);
    }

    void Ch1Gain::settleGain() noexcept
    {
        gainWrap.gain.setSampleRate (gainWrap.sampleRate);
    }

    void Ch1Gain::process (int n, float* x) noexcept
    {
        if (n <= 0)
            return;
        auto& tree = *s;
        auto& out = *Cnex;
        for (int i = 0; i < n; ++i)
        {
            vsrc.process (tree, (double) x[i]);
            x[i] = (float) out.voltage();
        }
        gainWrap.gain.process (n, x);
        for (int i = 0; i < n; ++i)
            x[i] = clip (x[i]);
    }
} // namespace MesaDouble3CH
