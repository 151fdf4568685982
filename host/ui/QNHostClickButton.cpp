/*
 * Draws the button's picture, if it has one, and then its text, so a button without image data
 * works as a plain text link.
 */
#include "QNHostClickButton.h"

namespace quadrel
{
QNHostClickButton::QNHostClickButton (juce::Button::Listener* listener, const void* imageData, int imageSize,
                              const juce::String& text)
    : juce::Button ({}), QNHostImageControl (imageData, imageSize)
{
    if (listener != nullptr)
        addListener (listener);
    setButtonText (text);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void QNHostClickButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // A lit button shows the held frame even when no pointer presses it.
    const bool down = isButtonDown || lit;
    if (image.isValid())
    {
        g.setOpacity (isMouseOver ? 0.75f : 1.0f);
        drawFrame (g, image, down, getLocalBounds());
    }

    g.setOpacity (1.0f);
    g.setFont (font);
    g.setColour (textColour);
    // The offsets move the whole text area without shrinking it, so a large offset pushes text
    // past the button's edge.
    g.drawText (getButtonText(), textX, textY, getWidth(), getHeight(), juce::Justification (textJustification), false);
}
} // namespace quadrel
