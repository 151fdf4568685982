/*
 * Finds the riff page's embedded pictures by number: the id becomes a resource name, the name
 * yields raw bytes, and JUCE's image cache decodes them.
 */
#include "QNRiffPageArt.h"

#include <BinaryDataCommon.h>

namespace QNRiffPageArt
{
Resource resource (int id)
{
    Resource r;
    const auto name = "temp_binary_data_" + juce::String (id);
    r.data = BinaryDataCommon::getNamedResource (name.toRawUTF8(), r.size);
    if (r.data == nullptr)
        r.size = 0;
    return r;
}

juce::Image image (int id)
{
    const auto r = resource (id);
    return r.data != nullptr ? juce::ImageCache::getFromMemory (r.data, r.size) : juce::Image();
}
} // namespace QNRiffPageArt
