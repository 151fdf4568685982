/*
 * Paints a two-frame picture with a caption; paintButton chooses the opacity from the button's
 * state and paintFrameAndCaption draws both parts with it.
 */
#include "QNClickButton.h"

QNClickButton::QNClickButton (juce::Button::Listener* listener, const char* data, int size, juce::String text)
    : juce::Button ({}), QNImageControl (data, size)
{
    if (listener != nullptr)
        addListener (listener);
    setButtonText (text);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

QNClickButton::~QNClickButton() = default;

void QNClickButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    float opacity = 1.0f;
    if (highlighted || down)
    {
        if (hoverImage.isValid())
            g.drawImageAt (hoverImage, 0, 0);
        else
            opacity = 0.75f;
    }
    paintFrameAndCaption (g, down, opacity);
}

void QNClickButton::paintFrameAndCaption (juce::Graphics& g, bool down, float opacity)
{
    g.setOpacity (opacity);
    // The pressed frame starts halfway down: at 20 in a picture 40 pixels high.
    drawFrame (g, image, down ? image.getHeight() / 2 : 0, getWidth(), getHeight());
    const auto text = getButtonText();
    if (text.isNotEmpty())
    {
        g.setFont (textFont);
        // setColour replaces the opacity set above, so it is multiplied into the caption's colour
        // again.
        g.setColour (textColour.withMultipliedAlpha (opacity));
        g.drawText (text, textOffsetX, textOffsetY, getWidth(), getHeight(), juce::Justification::centred, false);
    }
}
