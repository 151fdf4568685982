#pragma once

#include "QNImageControl.h"

/** An image push button of the pages and dialogs: a two-frame strip (normal
    above, pressed below), a hover overlay drawn under the frame while the
    mouse is over it (when enabled), and half opacity while it or a parent is
    disabled. Clicks on release, as any juce::Button.
    Threading: message thread. */
class FXClickButton : public juce::Button,
                      public QNImageControl
{
public:
    /** The hover overlay starts as the faint common overlay; owners may replace it. */
    FXClickButton (juce::Button::Listener* listener, const char* data, int size, bool drawHover);
    ~FXClickButton() override;

    juce::Image hoverImage;
    bool drawHover = false;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXClickButton)
};
