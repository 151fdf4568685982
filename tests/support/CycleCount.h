#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdlib>

/** How many times a test opens and closes the plug-in window in one run of
    `orvo-host editor --cycles N`. A test names the whole count; with
    ORVO_TEST_SAMPLED=1 in the environment (tools/test.sh sets it for the
    sanitizer runs, where one cycle costs several times what it costs in the
    release build) it runs a fifth of it, at least two. Run the test without
    it for the whole count. */
inline int cycleCount (int whole)
{
    const char* sampled = std::getenv ("ORVO_TEST_SAMPLED");
    if (sampled == nullptr || juce::String (sampled) != "1")
        return whole;
    return std::max (2, whole / 5);
}

/** cycleCount as the text of an `--cycles` argument. */
inline juce::String cycles (int whole)
{
    return juce::String (cycleCount (whole));
}
