/*
 * Draws the button as plain left-aligned text with no background, and nothing while the text is
 * empty.
 */
#include "upgradeButton.h"

namespace quadrel
{
upgradeButton::upgradeButton()
{
    setComponentID ("upgradeBtn");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void upgradeButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    if (getButtonText().isEmpty())
        return;
    g.setFont (getLookAndFeel().getTextButtonFont (*this, getHeight()));
    // Pressing keeps the colour and lowers only its opacity, to about 75 percent.
    g.setColour (juce::Colour (isButtonDown ? 0xbf00b0ecu : 0xff00b0ecu));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centredLeft, false);
}
} // namespace quadrel
