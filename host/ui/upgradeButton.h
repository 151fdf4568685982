#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quadrel
{
/** The settings page's update result: a text link, drawn only while it has
    a text. Threading: message thread. */
class upgradeButton : public juce::TextButton
{
public:
    upgradeButton();

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
};
} // namespace quadrel
