#pragma once

#include "PluginProperties.h"

#include <utility>
#include <vector>

namespace quadrel
{
/** One group of catalogue products that are not installed, sorted by product name. */
struct NotInstalledPluginClassifier
{
    /** The class of every product in the group. */
    int pluginClass = 0;
    /** (product name, record) pairs, sorted by product name. */
    std::vector<std::pair<juce::String, PluginProperties>> plugins;
};
} // namespace quadrel
