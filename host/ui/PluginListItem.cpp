/*
 * Paints one list row from back to front: the state background, the dot at the left edge, then the
 * text, which starts at x 15, clear of the dot.
 */
#include "PluginListItem.h"

#include "QNHostLookAndFeel.h"

namespace quadrel
{
void PluginListItem::paint (juce::Graphics& g)
{
    if (isCurrent())
        g.fillAll (juce::Colour (0xff00b0ec));
    // Drawn over the current colour, so a current entry that is hovered or selected shows this
    // one.
    if (isHovered() || isSelected())
        g.fillAll (juce::Colour (0xff006088));

    // A dot of radius 3 from four quarter arcs.
    const float cx = 3.0f, cy = (float) (getHeight() / 2), r = 3.0f, k = 1.65f;
    // The control points lie 1.65 / 3 = 0.55 of the radius from the axes, which brings each cubic
    // close to a quarter circle.
    juce::Path dot;
    dot.startNewSubPath (cx, cy - r);
    dot.cubicTo (cx + k, cy - r, cx + r, cy - k, cx + r, cy);
    dot.cubicTo (cx + r, cy + k, cx + k, cy + r, cx, cy + r);
    dot.cubicTo (cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    dot.cubicTo (cx - r, cy - k, cx - k, cy - r, cx, cy - r);
    dot.closeSubPath();
    g.setColour (juce::Colour (unusable ? 0xff5a5a5a : 0xffb4b4b4));
    g.fillPath (dot);

    g.setFont (QNHostLookAndFeel::defaultFont (16.0f));
    g.drawText (displayText, 15, 0, getWidth() - 15, getHeight(), juce::Justification::centredLeft, true);
}
} // namespace quadrel
