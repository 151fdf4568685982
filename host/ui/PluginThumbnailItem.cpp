/*
 * Paints one tile in layers: the picture, a veil for an unusable product, the state frames, then
 * the name. The order matters, as the veil dims only the picture while the frames and the text
 * stay at full strength.
 */
#include "PluginThumbnailItem.h"

#include "QNHostLookAndFeel.h"

namespace quadrel
{
PluginThumbnailItem::PluginThumbnailItem (const juce::String& text, const juce::String& path, bool isInstalled,
                                          RadioComponentManager<PluginItem>& group, const QNHostMainComponent* host,
                                          const char* thumbnailData, int thumbnailSize)
    : PluginItem (text, path, isInstalled, group, host)
{
    // Without data the image stays invalid, and paint then draws the tile without a picture.
    if (thumbnailData != nullptr && thumbnailSize > 0)
        picture = juce::ImageCache::getFromMemory (thumbnailData, thumbnailSize);
}

void PluginThumbnailItem::paint (juce::Graphics& g)
{
    // The source area is the upper half: a 200 x 400 picture gives its top 200 x 200, scaled to
    // the tile.
    if (picture.isValid())
        g.drawImage (picture, 0, 0, getWidth(), getHeight(), 0, 0, picture.getWidth(), picture.getHeight() / 2);
    if (unusable)
        g.fillAll (juce::Colour (0xa01e1e1e));

    if (isCurrent())
    {
        g.setColour (juce::Colour (0xff00b0ec));
        g.drawRect (getLocalBounds(), 2);
    }
    // This frame is 1 pixel wide over the 2 pixel current frame, so a current tile that is also
    // selected shows both colours.
    if (isHovered() || isSelected())
    {
        g.setColour (juce::Colour (0xff006088));
        g.drawRect (getLocalBounds(), 1);
    }

    g.setColour (juce::Colour (0xffb4b4b4));
    g.setFont (QNHostLookAndFeel::defaultFont (16.0f));
    g.drawText (displayText, 10, 8, getWidth(), 16, juce::Justification::centredLeft, false);
}
} // namespace quadrel
