#pragma once

#include "QNImageControl.h"

/** The plain image push button: a two-frame strip (normal above, pressed
    below), an optional hover overlay drawn under the frame (without one the
    hovered button is drawn at 75 % opacity) and a caption in the image
    control's font and colour.
    Threading: message thread. */
class QNClickButton : public juce::Button,
                      public QNImageControl
{
public:
    QNClickButton (juce::Button::Listener* listener, const char* data, int size, juce::String text);
    ~QNClickButton() override;

    /** Drawn under the frame while hovered; null after construction. */
    juce::Image hoverImage;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    /** The frame and the caption at an opacity, shared with the popup button. */
    void paintFrameAndCaption (juce::Graphics&, bool down, float opacity);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNClickButton)
};
