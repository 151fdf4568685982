#pragma once

#include <juce_core/juce_core.h>

namespace quadrel
{
/** The instrument class of a product, stored as an int. Groups in the browser
    are ordered by this number, not by title. */
enum PluginClass : int
{
    acousticZuvaza = 0,
    electricZuvaza = 1,
    metal = 2,
    acousticBass = 3,
    electricBass = 4,
    china = 5,
    ethno = 6,
    slide = 7,
    freeClass = 8
};

/** The group title of a class; "unknown type" for a number outside 0 to 8. */
juce::String getPluginClassString (int pluginClass);
} // namespace quadrel
