/*
 * Evaluates the pushed plate curve and builds the load network under both V1b variants, whose
 * step() drives the tree with a plate voltage and reads cpNext.
 */
#include "Ch1V1bBase.h"

namespace MesaDouble3CH
{
    const float Ch1V1bBase::ppTable_[7][4] = {
        { -0.15128f, 0.0f, -1.8036f, 394.91f },      { 0.063762f, -2.2692f, -13.15f, 366.98f },
        { 0.29501f, -1.3128f, -31.059f, 252.47f },   { -0.1798f, 3.1124f, -22.061f, 101.23f },
        { -0.018443f, 0.41543f, -4.4214f, 46.266f }, { -0.0057902f, 0.13878f, -1.6504f, 32.239f },
        { 0.0010328f, 0.051929f, -0.6968f, 26.733f },
    };

    float Ch1V1bBase::pushedCurve (float x) noexcept
    {
        if (x < -10.0f)
            return 394.0f;
        // The negated test also catches NaN, which must not reach the integer conversion below.
        if (! (x < 25.0f))
            return 0.30736f * x + 16.992f;
        // For x = 7, 17 * 0.2 = 3.4 picks row 3, whose knot is 5, so d = 2 and the result is about
        // 68.12.
        int i = (int) ((x + 10.0f) * 0.2f);
        // Just below 25 the sum can round up to 35 and give 7, one past the last row.
        i = i < 0 ? 0 : (i > 6 ? 6 : i);
        const float d = x - (-10.0f + 5.0f * (float) i);
        const float* a = ppTable_[i];
        return a[2] * d + a[3] + a[1] * d * d + a[0] * d * d * d;
    }

    Ch1V1bBase::Ch1V1bBase (float sampleRate) : T ((double) (1.0f / sampleRate))
    {
        cpNext = std::make_unique<TC> (250e-12, T, "cpNext");
        rpNext = std::make_unique<TR> (1e6, "rpNext");
        ppNext = std::make_unique<Parallel<TC, TR>> (cpNext.get(), rpNext.get(), "ppNext");
        cp0 = std::make_unique<TC> (2e-9, T, "cp0");
        rp0 = std::make_unique<TR> (125000.0, "rp0");
        sp0 = std::make_unique<Serie<TC, TR>> (cp0.get(), rp0.get(), "sp0");
        pp0 = std::make_unique<Load> (sp0.get(), ppNext.get(), "pp0");
        cp1 = std::make_unique<TC> (47e-9, T, "cp1");
        rp1 = std::make_unique<TR> (220000.0, "rp1");
        sp1 = std::make_unique<Serie<TC, TR>> (cp1.get(), rp1.get(), "sp1");
        sp2 = std::make_unique<Coupled> (sp1.get(), pp0.get(), "sp2");
        // The clean stage drives sp2 itself; the pushed one puts it under sp3 and repeats this
        // call there.
        sp2->calculateDCRes();
    }
} // namespace MesaDouble3CH
