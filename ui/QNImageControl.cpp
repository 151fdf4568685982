/*
 * Loads embedded PNG strips through JUCE's image cache and cuts single frames out of them. The
 * static helpers check their own input, so widgets can pass on a null image or a zero size.
 */
#include "QNImageControl.h"

#include "QNFontAlias.h"
#include "QNPngCheck.h"

QNImageControl::QNImageControl (const char* data, int size)
    : image (loadImage (data, size)),
      textFont (QNFontAlias::font ("Helvetica", 8.5f, juce::Font::plain))
{
}

QNImageControl::~QNImageControl() = default;

juce::Image QNImageControl::loadImage (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    // A picture still in the cache passed the check when it was loaded (the
    // cache knows embedded data by its address, as getFromMemory does).
    if (auto cached = juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) data); cached.isValid())
        return cached;
    // The check runs before decoding, so data that fails it never enters the cache and is checked
    // again on the next call.
    if (! QNPngCheck::isIntact (data, (size_t) size))
        return {};
    return juce::ImageCache::getFromMemory (data, size);
}

void QNImageControl::drawFrame (juce::Graphics& g, const juce::Image& strip, int sourceY, int width, int height)
{
    if (! strip.isValid() || width <= 0 || height <= 0)
        return;
    const juce::Rectangle<int> wanted (0, sourceY, width, height);
    const auto part = wanted.getIntersection (strip.getBounds());
    if (part.isEmpty())
        return;
    // The offset keeps the visible part in place: with sourceY -10 the part starts at row 0 and is
    // drawn at y 10.
    g.drawImageAt (strip.getClippedImage (part), part.getX() - wanted.getX(), part.getY() - wanted.getY());
}

int QNImageControl::frameCount (const juce::Image& strip, int widgetHeight)
{
    if (! strip.isValid() || widgetHeight <= 0)
        return 0;
    // Whole division drops an incomplete last frame: 100 rows at height 30 give 3.
    return strip.getHeight() / widgetHeight;
}
