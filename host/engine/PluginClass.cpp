/*
 * Looks up a group title by class number, so the titles must keep the order of the PluginClass
 * values: slide, 7, yields "Slide".
 */
#include "PluginClass.h"

namespace quadrel
{
juce::String getPluginClassString (int pluginClass)
{
    static const char* const titles[] = { "Acoustic Zuvaza", "Electric Zuvaza", "Metal", "Acoustic Bass",
                                          "Electric Bass", "China", "Ethno", "Slide", "Free" };

    if (pluginClass < 0 || pluginClass >= (int) std::size (titles))
        return "unknown type";

    return titles[pluginClass];
}
} // namespace quadrel
