/*
 * Takes a control's picture from memory through JUCE's image cache and stretches one of its two
 * stacked halves over an area.
 */
#include "QNImageControl.h"

#include "QNLookAndFeel.h"

namespace quadrel
{
QNImageControl::QNImageControl (const void* imageData, int imageSize)
    : font (QNLookAndFeel::font_().getFont())
{
    if (imageData != nullptr && imageSize > 0)
        image = juce::ImageCache::getFromMemory (imageData, imageSize);
}

void QNImageControl::drawFrame (juce::Graphics& g, const juce::Image& picture, bool lowerFrame, juce::Rectangle<int> area)
{
    if (! picture.isValid())
        return;
    // A 60 pixel high picture has frames of 30, the lower starting at y = 30.
    const int frameHeight = picture.getHeight() / 2;
    g.drawImage (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, lowerFrame ? frameHeight : 0,
                 picture.getWidth(), frameHeight);
}
} // namespace quadrel
