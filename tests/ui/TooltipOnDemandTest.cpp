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
    // answers to the move handled), and the watch starts there. Other test
    // programs share the display and may move its pointer: the watch is
    // started again until the pointer stayed put around its start.
    uitest::MouseDriver driver (outer);
    int made = 0;
    auto factory = [&]
    {
        ++made;
        return std::make_unique<juce::TooltipWindow> (nullptr, 1000);
    };
    std::unique_ptr<QNTooltipOnDemand> watch;
    for (int attempt = 0; attempt < 50 && watch == nullptr; ++attempt)
    {
        const auto resting = juce::Desktop::getMousePosition();
        driver.window.setTopLeftPosition (resting - driver.centreOf (outer));
        for (int i = 0; i < 20; ++i)
        {
            uitest::drain();
            juce::Thread::sleep (5);
        }
        if (driver.window.getScreenPosition() + driver.centreOf (outer) != resting)
            continue;
        watch = std::make_unique<QNTooltipOnDemand> (outer, factory);
        if (juce::Desktop::getMousePosition() != resting)
            watch.reset();
    }
    ASSERT_NE (watch, nullptr) << "the shared display's pointer never rested";
    auto& tips = *watch;

    // Entering where the pointer rests is no move.
    driver.move (driver.centreOf (outer));
    EXPECT_EQ (tips.getWindow(), nullptr);
    EXPECT_EQ (made, 0);

    // The first real move makes the window.
    driver.move (driver.centreOf (outer) + juce::Point<int> (3, 0));
    EXPECT_NE (tips.getWindow(), nullptr);
    EXPECT_EQ (made, 1);
}
