#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The picture and caption style of an image widget: a secondary base of every
    widget drawn from an embedded image strip (frames stacked from the top,
    each of the widget's size unless stated otherwise).

    The frame helpers never read outside the picture: a null or undecodable
    picture, a frame outside a short strip or a widget of zero height draws
    nothing of the picture. */
class QNImageControl
{
public:
    /** Loads the picture from embedded PNG data (none when data is null, the
        size is not positive or the data is not a whole PNG, see loadImage). Caption: Helvetica
        8.5 plain, white, offsets 0, centred. */
    QNImageControl (const char* data, int size);
    virtual ~QNImageControl();

    juce::Image image;
    juce::Font textFont;
    juce::Colour textColour { 0xffffffff };
    int textOffsetX = 0;
    int textOffsetY = 0;
    juce::Justification textJustification { juce::Justification::centred };

    /** The picture of embedded PNG data, or a null image (also for data that
        is not a whole, undamaged PNG). */
    static juce::Image loadImage (const void* data, int size);

    /** Draws the part of the strip at (0, sourceY, width, height) unscaled at
        (0, 0); any part outside the strip is left out. */
    static void drawFrame (juce::Graphics& g, const juce::Image& strip, int sourceY, int width, int height);

    /** The number of whole frames of a widget's height in a strip: strip height /
        widget height, 0 for an invalid strip or a widget without height. */
    static int frameCount (const juce::Image& strip, int widgetHeight);
};
