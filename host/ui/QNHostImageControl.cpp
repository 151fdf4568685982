/*
 * Takes a widget's picture from JUCE's image cache and draws one half of a two-frame picture,
 * stretched to fill the given area.
 */
#include "QNHostImageControl.h"

#include "QNHostLookAndFeel.h"

namespace quadrel
{
QNHostImageControl::QNHostImageControl (const void* imageData, int imageSize)
    : font (QNHostLookAndFeel::font_().getFont())
{
    if (imageData != nullptr && imageSize > 0)
        image = juce::ImageCache::getFromMemory (imageData, imageSize);
}

void QNHostImageControl::drawFrame (juce::Graphics& g, const juce::Image& picture, bool lowerFrame, juce::Rectangle<int> area)
{
    if (! picture.isValid())
        return;
    // An odd height rounds down: 41 rows give two frames of 20.
    const int frameHeight = picture.getHeight() / 2;
    g.drawImage (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, lowerFrame ? frameHeight : 0,
                 picture.getWidth(), frameHeight);
}
} // namespace quadrel
