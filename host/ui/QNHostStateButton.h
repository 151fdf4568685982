#pragma once

#include "QNHostImageControl.h"

namespace quadrel
{
/** A toggle button drawn from a two-frame picture: the upper frame while
    off, the lower while on; the text is centred. Starts off.
    Threading: message thread. */
class QNHostStateButton : public juce::ToggleButton,
                      public QNHostImageControl
{
public:
    /** listener may be null. */
    QNHostStateButton (juce::Button::Listener* listener, const void* imageData, int imageSize, const juce::String& text);

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
};
} // namespace quadrel
