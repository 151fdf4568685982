#pragma once

#include "PluginItem.h"

namespace quadrel
{
/** A 129 x 129 tile of the thumbnail view: the upper frame of the product
    picture with the short name. Threading: message thread. */
class PluginThumbnailItem : public PluginItem
{
public:
    /** The picture comes from the image cache. */
    PluginThumbnailItem (const juce::String& displayText, const juce::String& filePath, bool installed,
                         RadioComponentManager<PluginItem>& radio, const QNHostMainComponent* host,
                         const char* thumbnailData, int thumbnailSize);

    void paint (juce::Graphics&) override;

    /** The product picture (two square frames). */
    juce::Image picture;
};
} // namespace quadrel
