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
