#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An image toggle: two frames (off, on; the hover overlay drawn under the
    frame while hovered, or 75 % opacity without one) or three frames (normal,
    hover, pressed, whatever the toggle state); half opacity while disabled;
    the translated text centred on top.
    Threading: message thread. */
class QNSimpleStateButton : public juce::ToggleButton
{
public:
    QNSimpleStateButton (juce::Button::Listener* listener, const char* data, int size, bool unused = false);
    ~QNSimpleStateButton() override;

    juce::Image hoverImage;
    juce::Image stripImage;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNSimpleStateButton)
};
