#pragma once

#include "QNAmpModule.h"

#include <algorithm>
#include <cmath>

/** Set-up helpers shared by the heads and pedals. */
namespace QNAmpFilterSetup
{
    /** Makes f a shelf or peak biquad with its base values equal to the given ones. */
    inline void biquad (QNAmpFilter& f, int kind, float frequency, float q, float gainDb, float rate = 44100.0f)
    {
        f.frequency = f.baseFrequency = frequency;
        f.q = f.baseQ = q;
        f.gainDb = f.baseGainDb = gainDb;
        f.createBiquad (kind, rate);
    }

    /** A knob value for a control: false for NaN, else v held inside lo..hi. */
    inline bool knob (float& v, float lo, float hi) noexcept
    {
        if (std::isnan (v))
            return false;
        v = std::clamp (v, lo, hi);
        return true;
    }
} // namespace QNAmpFilterSetup
