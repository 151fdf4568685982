/*
 * Offers a clickable picture or, without image data, a clickable area that paints nothing.
 */
#include "FXImageButton.h"

#include "QNImageControl.h"

FXImageButton::FXImageButton (juce::Button::Listener*, const char* data, int size)
    : juce::Button ({}), image (QNImageControl::loadImage (data, size))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

FXImageButton::FXImageButton (juce::Button::Listener* listener)
    : juce::Button ({}), clickListener (listener)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

FXImageButton::~FXImageButton() = default;

// JUCE calls this for each click. The picture constructor leaves clickListener null, so buttons
// built that way do nothing here.
void FXImageButton::clicked()
{
    if (clickListener != nullptr)
        clickListener->buttonClicked (this);
}

void FXImageButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (image.isValid())
        g.drawImageAt (image, 0, 0);
}
