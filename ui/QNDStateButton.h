#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A push button that acts on press: mouse-down tells its click listener at
    once, and the release sends nothing. Two frames (normal above, pressed
    below) cut once from its image; a light-blue hover overlay for 26- and
    27-pixel frames.
    Threading: message thread. */
class QNDStateButton : public juce::Button
{
public:
    QNDStateButton (juce::Button::Listener* listener, const void* data, int size);
    ~QNDStateButton() override;

    juce::Image wholeImage;
    juce::Image normalFrame;
    juce::Image pressedFrame;
    juce::Image hoverImage;
    bool pressed = false;
    bool hover = false;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Button::Listener* clickListener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNDStateButton)
};
