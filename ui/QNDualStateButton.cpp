/*
 * Draws a toggle from one of two image strips, chosen by toggle state, with the frame chosen by
 * hover or press.
 */
#include "QNDualStateButton.h"

#include "QNImageControl.h"

QNDualStateButton::QNDualStateButton (juce::Button::Listener* listener, juce::Image off, juce::Image on)
    : offImage (off), onImage (on)
{
    if (listener != nullptr)
        addListener (listener);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // A strip holds two frames one above the other, so a 40 by 60 image gives a 40 by 30 button.
    setSize (offImage.isValid() ? offImage.getWidth() : 0, offImage.isValid() ? offImage.getHeight() / 2 : 0);
}

QNDualStateButton::~QNDualStateButton() = default;

void QNDualStateButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const auto& strip = getToggleState() ? onImage : offImage;
    if (! strip.isValid())
        return;
    const int frameHeight = strip.getHeight() / 2;
    bool lower = over;
    if (overlayImage.isValid())
    {
        // Drawn before the strip, so the frame covers it.
        if (over)
            g.drawImageAt (overlayImage, 0, 0);
        lower = down;
    }
    QNImageControl::drawFrame (g, strip, lower ? frameHeight : 0, strip.getWidth(), frameHeight);
}
