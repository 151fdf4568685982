/*
 * Draws a check box row and flips its state on a click, leaving the listener to carry out the
 * switch and correct the box.
 */
#include "MidiDeviceItem.h"

#include "QNHostImageControl.h"
#include "QNHostLookAndFeel.h"

namespace quadrel
{
MidiDeviceItem::MidiDeviceItem (const juce::String& name, const juce::Image& image, bool on, int index)
    : text (name), checkImage (image), isOn (on), row (index)
{
}

void MidiDeviceItem::mouseUp (const juce::MouseEvent&)
{
    // The flip is provisional: the change message is delivered later, and the listener may then
    // set isOn back.
    isOn = ! isOn;
    repaint();
    sendChangeMessage();
}

void MidiDeviceItem::paint (juce::Graphics& g)
{
    const int h = getHeight();
    QNHostImageControl::drawFrame (g, checkImage, isOn, { 15, (h - 14) / 2, 14, 14 });

    const auto font = QNHostLookAndFeel::defaultFont (16.0f);
    g.setColour (juce::Colour (0xffd2d2d2));
    g.setFont (font);
    const int width = (int) std::ceil (font.getStringWidthFloat (text)) + 6;
    g.drawText (text, 39, (h - 14) / 2, width, 14, juce::Justification::centredLeft, true);
}
} // namespace quadrel
