#pragma once

#include "QNGroupIds.h"

/** Which sample groups follow the pitch bend and the modulation wheel.
    Stateless; any thread. */
class QNLocalGroupUtility
{
public:
    /** False for the noise and effect groups, true for every other id. */
    static bool respondsToBend (int group) noexcept { return ! QNGroupIds::isNoise (group); }
    /** False for the noise and effect groups, true for every other id. */
    static bool respondsToMod (int group) noexcept { return ! QNGroupIds::isNoise (group); }
};
