#pragma once

#include "QNGroupIds.h"

/** Which sample groups follow the pitch bend and the modulation wheel, and
    the names of the articulations the sample editor lists.
    Stateless; any thread. */
class QNLocalGroupUtility
{
public:
    /** False for the noise and effect groups, true for every other id. */
    static bool respondsToBend (int group) noexcept { return ! QNGroupIds::isNoise (group); }
    /** False for the noise and effect groups, true for every other id. */
    static bool respondsToMod (int group) noexcept { return ! QNGroupIds::isNoise (group); }

    /** Sustained notes, natural harmonics and palm-muted notes, in that order. */
    static constexpr const char* articulationGroupNames_[3] = { "Sustain", "Harmonic", "Palm Mute" };
};
