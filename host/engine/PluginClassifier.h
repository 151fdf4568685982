#pragma once

#include "PluginProperties.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace quadrel
{
/** One group of installed products: the plug-ins of one class sorted by name,
    with the catalogue record of each at the same index. */
struct PluginClassifier
{
    /** The class of every product in the group. */
    int pluginClass = 0;
    /** The group's plug-ins, sorted by name. */
    std::vector<juce::PluginDescription> descriptions;
    /** The catalogue record of each plug-in, parallel to descriptions. */
    std::vector<PluginProperties> properties;
};
} // namespace quadrel
