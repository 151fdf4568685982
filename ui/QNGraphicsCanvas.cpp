/*
 * Passes each canvas operation on to the one juce::Graphics held by reference, so colour, font,
 * origin and clip live in that Graphics and stay in force until changed or restored. Most calls go
 * through unchanged. Arcs and stroked paths are first turned into what Graphics can stroke, and
 * images take one of two routes, depending on whether they need scaling or sub-pixel placement.
 */
#include "QNGraphicsCanvas.h"

void QNGraphicsCanvas::saveState() { graphics.saveState(); }
void QNGraphicsCanvas::restoreState() { graphics.restoreState(); }
void QNGraphicsCanvas::setOrigin (juce::Point<int> offset) { graphics.setOrigin (offset); }
bool QNGraphicsCanvas::reduceClipRegion (juce::Rectangle<int> area) { return graphics.reduceClipRegion (area); }
juce::Rectangle<int> QNGraphicsCanvas::getClipBounds() const { return graphics.getClipBounds(); }

void QNGraphicsCanvas::setColour (juce::Colour colour) { graphics.setColour (colour); }
void QNGraphicsCanvas::setFont (const juce::Font& font) { graphics.setFont (font); }

void QNGraphicsCanvas::fillRect (juce::Rectangle<float> area) { graphics.fillRect (area); }
void QNGraphicsCanvas::drawRect (juce::Rectangle<float> area, float thickness) { graphics.drawRect (area, thickness); }

void QNGraphicsCanvas::fillRoundedRectangle (juce::Rectangle<float> area, float cornerSize)
{
    graphics.fillRoundedRectangle (area, cornerSize);
}

void QNGraphicsCanvas::drawRoundedRectangle (juce::Rectangle<float> area, float cornerSize, float thickness)
{
    graphics.drawRoundedRectangle (area, cornerSize, thickness);
}

void QNGraphicsCanvas::fillEllipse (juce::Rectangle<float> area) { graphics.fillEllipse (area); }
void QNGraphicsCanvas::drawEllipse (juce::Rectangle<float> area, float thickness) { graphics.drawEllipse (area, thickness); }
void QNGraphicsCanvas::drawLine (juce::Line<float> line, float thickness) { graphics.drawLine (line, thickness); }

void QNGraphicsCanvas::drawDashedLine (juce::Line<float> line, const float* dashLengths, int numDashLengths, float thickness)
{
    graphics.drawDashedLine (line, dashLengths, numDashLengths, thickness);
}

void QNGraphicsCanvas::drawArc (juce::Rectangle<float> ellipseArea, float fromRadians, float toRadians, float thickness)
{
    juce::Path arc;
    // Graphics has no arc call, so the arc is built as a path about the centre of the area. The
    // radii are half its sides: an area of 40 by 20 gives 20 and 10. Angles run clockwise from the
    // top, and the last argument starts a new sub-path, so no line leads in from the origin.
    arc.addCentredArc (ellipseArea.getCentreX(), ellipseArea.getCentreY(), ellipseArea.getWidth() * 0.5f,
                       ellipseArea.getHeight() * 0.5f, 0.0f, fromRadians, toRadians, true);
    graphics.strokePath (arc, juce::PathStrokeType (thickness));
}

void QNGraphicsCanvas::fillPath (const juce::Path& path) { graphics.fillPath (path); }
void QNGraphicsCanvas::strokePath (const juce::Path& path, float thickness)
{
    graphics.strokePath (path, juce::PathStrokeType (thickness));
}

void QNGraphicsCanvas::drawImage (const juce::Image& image, juce::Rectangle<float> target)
{
    if (! image.isValid())
        return;

    // A target of exactly the image's size at whole coordinates is copied pixel for pixel, without
    // resampling. A 32 by 16 image goes this way at (10, 4), but at (10.5, 4) or with a width of
    // 33 it is stretched to fit.
    if (target.getWidth() == (float) image.getWidth() && target.getHeight() == (float) image.getHeight()
        && target.getX() == std::floor (target.getX()) && target.getY() == std::floor (target.getY()))
        graphics.drawImageAt (image, (int) target.getX(), (int) target.getY());
    else
        graphics.drawImage (image, target);
}

void QNGraphicsCanvas::drawText (const juce::String& text, juce::Rectangle<float> area, juce::Justification justification,
                                 bool useEllipsis)
{
    graphics.drawText (text, area, justification, useEllipsis);
}
