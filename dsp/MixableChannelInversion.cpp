/*
 * Inverts phase by ramping a multiplier's sign.
 */
#include "MixableChannelInversion.h"

void MixableChannelInversion::setInverted (bool flag) noexcept
{
    if (inverted.load() == flag)
        return;
    inverted.exchange (flag);
    polarity.setTargetValue (flag ? -1.0f : 1.0f);
}

void MixableChannelInversion::setPolarityRate (float rate) noexcept
{
    // At 48000 Hz, 0.1 s gives 4800 samples.
    polarity.setRampLength (QNRampedValue::rampSamplesFor (rate, rampSeconds));
}
