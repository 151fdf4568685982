/*
 * Builds a click-toggling button on the shared picture base and paints it in two steps, the frame
 * for the toggle state and then the text, so a button without a valid picture still shows its
 * label.
 */
#include "QNHostStateButton.h"

namespace quadrel
{
QNHostStateButton::QNHostStateButton (juce::Button::Listener* listener, const void* imageData, int imageSize,
                              const juce::String& text)
    : QNHostImageControl (imageData, imageSize)
{
    if (listener != nullptr)
        addListener (listener);
    setButtonText (text);
    // Set silently, because the listener is already registered and building the button must not
    // reach it.
    setToggleState (false, juce::dontSendNotification);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void QNHostStateButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    if (image.isValid())
    {
        g.setOpacity (isMouseOver ? 0.75f : 1.0f);
        drawFrame (g, image, getToggleState(), getLocalBounds());
    }

    g.setOpacity (1.0f);
    g.setFont (font);
    g.setColour (textColour);
    g.drawText (getButtonText(), textX, textY, getWidth(), getHeight(), juce::Justification::centred, false);
}
} // namespace quadrel
