#include <gtest/gtest.h>

#include "QNTooltipOnDemand.h"
#include "UiTestSupport.h"

TEST (TooltipOnDemand, TheWindowExistsOnlyWhileThePointerMovesOverTheComponent)
{
    juce::Component outer;
    outer.setSize (200, 100);
    juce::Component child;
    child.setBounds (10, 10, 50, 50);
    outer.addAndMakeVisible (child);

    int made = 0;
    QNTooltipOnDemand tips (outer, [&]
    {
        ++made;
        return std::make_unique<juce::TooltipWindow> (nullptr, 1000);
    });
    EXPECT_EQ (tips.getWindow(), nullptr);

    uitest::MouseDriver driver (outer);
    driver.move (driver.centreOf (outer));
    ASSERT_NE (tips.getWindow(), nullptr);
    // Moving into a child and back keeps the same window.
    driver.move (driver.centreOf (child));
    driver.move (driver.centreOf (outer));
    EXPECT_EQ (made, 1);
    ASSERT_NE (tips.getWindow(), nullptr);

    // Leaving the component lets it go; coming back makes a new one.
    driver.move ({ 2, 2 });
    EXPECT_EQ (tips.getWindow(), nullptr);
    driver.move (driver.centreOf (child));
    EXPECT_NE (tips.getWindow(), nullptr);
    EXPECT_EQ (made, 2);
}

TEST (TooltipOnDemand, APointerThatHasNotMovedMakesNoWindow)
{
    juce::Component outer;
    outer.setSize (200, 100);

    // The window opens under the resting pointer (the windowing system's
    // answers to the move handled), and the watch starts there.
    uitest::MouseDriver driver (outer);
    const auto resting = juce::Desktop::getMousePosition();
    driver.window.setTopLeftPosition (resting - driver.centreOf (outer));
    for (int i = 0; i < 20; ++i)
    {
        uitest::drain();
        juce::Thread::sleep (5);
    }
    ASSERT_EQ (driver.window.getScreenPosition() + driver.centreOf (outer), resting);
    int made = 0;
    QNTooltipOnDemand tips (outer, [&]
    {
        ++made;
        return std::make_unique<juce::TooltipWindow> (nullptr, 1000);
    });

    // Entering where the pointer rests is no move.
    driver.move (driver.centreOf (outer));
    EXPECT_EQ (tips.getWindow(), nullptr);
    EXPECT_EQ (made, 0);

    // The first real move makes the window.
    driver.move (driver.centreOf (outer) + juce::Point<int> (3, 0));
    EXPECT_NE (tips.getWindow(), nullptr);
    EXPECT_EQ (made, 1);
}
