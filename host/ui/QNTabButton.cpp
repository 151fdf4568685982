/*
 * Paints a tab from its toggle state alone, with no sign of hover or press; keeping just one tab
 * on is left to the owner, as QNPluginSelector does with a radio group.
 */
#include "QNTabButton.h"

namespace quadrel
{
QNTabButton::QNTabButton (juce::Button::Listener* listener, const juce::String& text)
{
    if (listener != nullptr)
        addListener (listener);
    setButtonText (text);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void QNTabButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (getToggleState())
    {
        g.fillAll (juce::Colour (0xff1e1e1e));
        g.setColour (juce::Colour (0xff4b4b4b));
        g.drawRect (getLocalBounds(), 1);
    }
    g.setColour (juce::Colour (0xffdedede));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}
} // namespace quadrel
