#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A toggle drawn from two strips of two frames each: the off strip while off,
    the on strip while on; upper frame normal, lower frame highlighted (or,
    with a hover overlay, pressed, the overlay drawn underneath while hovered).
    Sized to one frame of the off strip by its constructor.
    Threading: message thread. */
class QNDualStateButton : public juce::ToggleButton
{
public:
    QNDualStateButton (juce::Button::Listener* listener, juce::Image offImage, juce::Image onImage);
    ~QNDualStateButton() override;

    juce::Image offImage;
    juce::Image onImage;
    /** Null after construction; owners may set it. */
    juce::Image overlayImage;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNDualStateButton)
};
