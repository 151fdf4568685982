#include "UiTestSupport.h"

#include <gtest/gtest.h>

// The tests' synthesised mouse clicks a JUCE button even when what its press
// sets off makes the button work its state out again: JUCE then asks the
// display where the pointer is, and the driver keeps that pointer outside
// the window.

namespace
{
TEST (MouseDriver, AClickCountsWhenItsPressMovesTheKeyboardFocus)
{
    juce::Component content;
    content.setSize (200, 60);
    juce::TextButton button ("press");
    juce::Component next;
    next.setWantsKeyboardFocus (true);
    button.setBounds (10, 10, 80, 30);
    next.setBounds (110, 10, 80, 30);
    content.addAndMakeVisible (button);
    content.addAndMakeVisible (next);

    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    // The press hands the keyboard focus on, once the press is handled.
    button.onStateChange = [&] {
        if (button.isDown())
            juce::MessageManager::callAsync ([&] { next.grabKeyboardFocus(); });
    };

    uitest::MouseDriver driver (content);
    for (int i = 1; i <= 3; ++i)
    {
        driver.click (driver.centreOf (button));
        uitest::drain();
        EXPECT_EQ (clicks, i);
    }
}
} // namespace
