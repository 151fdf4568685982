#pragma once

#include <juce_graphics/juce_graphics.h>

/** What a view's painter draws with: a thin surface over juce::Graphics
    (QNGraphicsCanvas) that tests replace with a recording twin
    (tests/support/RecordingCanvas.h), so a drawing can be checked as a list of
    operations with their colours, fonts, places and texts.

    The operations mirror juce::Graphics: a current colour and font, filled and
    outlined rectangles (plain and rounded), ellipses, lines (solid and dashed),
    arcs, paths, images drawn into a rectangle, text in a rectangle, and the
    clip with saved states and a moved origin. Coordinates are the view's own
    (after setOrigin), in pixels.

    Threading: the thread that paints (the message thread). */
class QNCanvas
{
public:
    virtual ~QNCanvas() = default;

    //==============================================================================
    /** Saves colour, font, origin and clip; restoreState brings them back. */
    virtual void saveState() = 0;
    virtual void restoreState() = 0;

    /** Moves the origin of what follows by offset. */
    virtual void setOrigin (juce::Point<int> offset) = 0;

    /** Intersects the clip with area; false when nothing is left. */
    virtual bool reduceClipRegion (juce::Rectangle<int> area) = 0;

    /** The area that can still be drawn into. */
    virtual juce::Rectangle<int> getClipBounds() const = 0;

    /** True when area touches the clip: painters skip what cannot be seen. */
    bool isVisible (juce::Rectangle<int> area) const { return getClipBounds().intersects (area); }
    bool isVisible (juce::Rectangle<float> area) const { return isVisible (area.getSmallestIntegerContainer()); }

    //==============================================================================
    /** The colour of what follows. */
    virtual void setColour (juce::Colour colour) = 0;

    /** The font of the texts that follow. */
    virtual void setFont (const juce::Font& font) = 0;

    //==============================================================================
    virtual void fillRect (juce::Rectangle<float> area) = 0;
    virtual void drawRect (juce::Rectangle<float> area, float thickness) = 0;
    virtual void fillRoundedRectangle (juce::Rectangle<float> area, float cornerSize) = 0;
    virtual void drawRoundedRectangle (juce::Rectangle<float> area, float cornerSize, float thickness) = 0;
    virtual void fillEllipse (juce::Rectangle<float> area) = 0;
    virtual void drawEllipse (juce::Rectangle<float> area, float thickness) = 0;

    /** A straight line of a thickness. */
    virtual void drawLine (juce::Line<float> line, float thickness) = 0;

    /** A dashed line: dashLengths alternate drawn and left-out lengths. */
    virtual void drawDashedLine (juce::Line<float> line, const float* dashLengths, int numDashLengths, float thickness) = 0;

    /** An arc of the ellipse inside ellipseArea, from one angle to another
        (radians, clockwise from twelve o'clock). */
    virtual void drawArc (juce::Rectangle<float> ellipseArea, float fromRadians, float toRadians, float thickness) = 0;

    virtual void fillPath (const juce::Path& path) = 0;
    virtual void strokePath (const juce::Path& path, float thickness) = 0;

    /** The whole image, scaled into target (at its own size when the sizes match). */
    virtual void drawImage (const juce::Image& image, juce::Rectangle<float> target) = 0;

    /** A single line of text placed in area by justification; cut short with an
        ellipsis when it does not fit and useEllipsis is set. */
    virtual void drawText (const juce::String& text, juce::Rectangle<float> area, juce::Justification justification,
                           bool useEllipsis) = 0;
};
