#pragma once

#include "PluginClass.h"

namespace quadrel
{
/** One product record of the catalogue. Copied by value; the picture bytes
    belong to the host's compiled-in resources and are never copied.
    Immutable once the catalogue is built, so any thread may read it. */
struct PluginProperties
{
    /** The product's distinguishing short name; item name in the thumbnail view. */
    juce::String shortName;
    /** The instrument kind followed by the short name; item name in the list view. */
    juce::String listName;
    /** The full product name, the same text as the record's key. */
    juce::String productName;
    /** One sentence describing the instrument. */
    juce::String description;
    /** Address of the product's web page. */
    juce::String pageUrl;
    /** Number of the product's web page. */
    int pageId = 0;
    /** The product's picture: a 258 x 516 PNG image in the host's resources. */
    const char* thumbnailData = nullptr;
    /** Number of bytes at thumbnailData. */
    int thumbnailSize = 0;
    /** The group the product belongs to. */
    int pluginClass = 0;
};
} // namespace quadrel
