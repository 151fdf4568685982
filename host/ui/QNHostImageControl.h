#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quadrel
{
/** The picture and the text style that the host's image widgets share. A
    two-frame picture holds the normal frame above the pressed (or on) frame.
    Threading: message thread. */
class QNHostImageControl
{
public:
    /** The picture from the image cache; null when data is null or does not decode. */
    QNHostImageControl (const void* imageData, int imageSize);
    virtual ~QNHostImageControl() = default;

    /** Draws the upper (false) or lower (true) frame of a two-frame picture over area. */
    static void drawFrame (juce::Graphics&, const juce::Image&, bool lowerFrame, juce::Rectangle<int> area);

    /** The widget's picture. */
    juce::Image image;
    /** The text font: the host default font. */
    juce::Font font;
    /** The text colour. */
    juce::Colour textColour { 0xffdedede };
    /** The top-left corner of the text rectangle. */
    int textX = 0, textY = 0;
};
} // namespace quadrel
