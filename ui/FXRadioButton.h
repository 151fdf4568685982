#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A tab of a group: a two-frame strip (off above, on below) showing the
    toggle state that its owner sets; a click does not change it.
    Threading: message thread. */
class FXRadioButton : public juce::ToggleButton
{
public:
    FXRadioButton (juce::Button::Listener* listener, const char* data, int size);
    ~FXRadioButton() override;

    juce::Image stripImage;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXRadioButton)
};
