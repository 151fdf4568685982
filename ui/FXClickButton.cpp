/*
 * Paints a push button from a vertical two-frame strip, with an optional hover picture beneath the
 * frame.
 */
#include "FXClickButton.h"

#include <BinaryDataCommon.h>

FXClickButton::FXClickButton (juce::Button::Listener* listener, const char* data, int size, bool shouldDrawHover)
    : juce::Button ({}), QNImageControl (data, size),
      hoverImage (loadImage (BinaryDataCommon::temp_binary_data_37, BinaryDataCommon::temp_binary_data_37Size)),
      drawHover (shouldDrawHover)
{
    if (listener != nullptr)
        addListener (listener);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

FXClickButton::~FXClickButton() = default;

void FXClickButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    // Set before any drawing, because juce::Graphics applies the current opacity to images drawn
    // after it.
    g.setOpacity (isEnabled() ? 1.0f : 0.5f);
    if (drawHover && (over || down) && hoverImage.isValid())
        g.drawImageAt (hoverImage, 0, 0);
    // The pressed frame starts at half the strip's height: a 40-pixel strip is read from row 20
    // while down.
    drawFrame (g, image, down ? image.getHeight() / 2 : 0, getWidth(), getHeight());
}
