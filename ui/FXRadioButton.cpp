/*
 * Shows one half of a two-frame strip according to the toggle state, and draws nothing without a
 * valid strip.
 */
#include "FXRadioButton.h"

#include "QNImageControl.h"

FXRadioButton::FXRadioButton (juce::Button::Listener* listener, const char* data, int size)
{
    if (listener != nullptr)
        addListener (listener);
    if (data != nullptr)
        stripImage = QNImageControl::loadImage (data, size);
    // A click does not flip the state by itself; the button changes its look only when other code
    // sets the toggle state.
    setClickingTogglesState (false);
    setToggleState (false, juce::dontSendNotification);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

FXRadioButton::~FXRadioButton() = default;

void FXRadioButton::paint (juce::Graphics& g)
{
    if (! stripImage.isValid())
        return;
    const int fh = stripImage.getHeight() / 2;
    QNImageControl::drawFrame (g, stripImage, getToggleState() ? fh : 0, getWidth(), fh);
}
