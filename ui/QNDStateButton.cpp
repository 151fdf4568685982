/*
 * A two-frame button that acts on the press, not on the release. Its mouse handlers keep their own
 * hover and pressed flags, which paintButton reads instead of its arguments. They do not call the
 * base handlers, so a mouse press reaches the listener once, through the direct call in mouseDown.
 */
#include "QNDStateButton.h"

#include "QNImageControl.h"

#include <BinaryDataCommon.h>

QNDStateButton::QNDStateButton (juce::Button::Listener* listener, const void* data, int size)
    : juce::Button ({}), wholeImage (QNImageControl::loadImage (data, size)), clickListener (listener)
{
    // Below two rows a half would be empty; the frames then stay null and paintButton skips them.
    if (wholeImage.isValid() && wholeImage.getHeight() >= 2)
    {
        const int half = wholeImage.getHeight() / 2;
        normalFrame = wholeImage.getClippedImage ({ 0, 0, wholeImage.getWidth(), half });
        pressedFrame = wholeImage.getClippedImage ({ 0, half, wholeImage.getWidth(), half });
    }
    const int frameWidth = wholeImage.isValid() ? wholeImage.getWidth() : 0;
    // The hover picture is picked by the frame's width; widths other than 27 and 26 get none.
    if (frameWidth == 27)
        hoverImage = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_463, BinaryDataCommon::temp_binary_data_463Size);
    else if (frameWidth == 26)
        hoverImage = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_462, BinaryDataCommon::temp_binary_data_462Size);
    if (listener != nullptr)
        addListener (listener);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

QNDStateButton::~QNDStateButton() = default;

void QNDStateButton::mouseEnter (const juce::MouseEvent&) { hover = true; repaint(); }
void QNDStateButton::mouseExit (const juce::MouseEvent&) { hover = false; repaint(); }

void QNDStateButton::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    // The button must outlive this call, since repaint() follows it.
    if (clickListener != nullptr)
        clickListener->buttonClicked (this);
    repaint();
}

void QNDStateButton::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    repaint();
}

void QNDStateButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (hover && hoverImage.isValid())
        g.drawImageAt (hoverImage, 0, 0);
    const auto& frame = pressed ? pressedFrame : normalFrame;
    if (frame.isValid())
        g.drawImageAt (frame, 0, 0);
}
