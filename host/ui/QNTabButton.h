#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quadrel
{
/** A text tab: a dark framed fill while on, only the text while off.
    Threading: message thread. */
class QNTabButton : public juce::ToggleButton
{
public:
    /** listener may be null. */
    QNTabButton (juce::Button::Listener* listener, const juce::String& text);

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
};
} // namespace quadrel
