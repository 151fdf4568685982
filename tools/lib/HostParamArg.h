#pragma once

#include "product/QNGParameterRowNames.h"

#include <juce_core/juce_core.h>

#include <charconv>

/** orvo-host's "INDEX=VALUE" for a row's host parameter (after --param, or
    after "SECONDS:" with --param-at): the row's index and the normalised value
    in the fewest digits that read back as the same float ("60=0", "20=0.3995"). */
inline juce::String paramArg (QNGRow row, float normalised)
{
    char digits[32];
    const auto written = std::to_chars (digits, digits + sizeof (digits), normalised);
    return juce::String (QNGRows::indexOf (row)) + "=" + juce::String (digits, (size_t) (written.ptr - digits));
}
