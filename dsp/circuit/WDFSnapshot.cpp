/*
 * Formats doubles in fixed notation, writing negative zero as plain zero.
 */
#include "WDFSnapshot.h"

#include <cstdio>

juce::String WDFSnapshot::number (double v)
{
    char buffer[512];
    std::snprintf (buffer, sizeof (buffer), "%.20f", v == 0.0 ? 0.0 : v);
    return buffer;
}
