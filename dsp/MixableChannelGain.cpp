/*
 * Limits a requested volume and hands it to the ramp.
 */
#include "MixableChannelGain.h"

#include <cmath>

MixableChannelGain::MixableChannelGain() noexcept
{
    lowerBound = 0.0f;
    upperBound = 2.0f;
    knobValue = 5.0f;
    rampSeconds = 0.1f;
}

void MixableChannelGain::adjustVolume (float v)
{
    // NaN fails every comparison, so the clamp would pass it through.
    if (std::isnan (v))
        return;
    v = juce::jlimit (0.0f, 2.0f, v);
    if (v == gain.getTargetValue())
        return;
    gain.setTargetValue (v);
}
