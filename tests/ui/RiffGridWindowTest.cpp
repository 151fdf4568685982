// The riff note grid in its standalone window, clicked through the window
// system as a user would.

#include <gtest/gtest.h>

#include "RiffGridWindow.h"
#include "UiTestSupport.h"

#include "QNRiffGridTools.h"

TEST (RiffGridWindow, ClicksAndDragsThroughTheWindowSystemEdit)
{
    RiffGridWindow content (2);
    uitest::MouseDriver mouse (content);
    auto at = [&] (int x, int y) { return mouse.window.getLocalPoint (&content, content.toWindow ({ x, y })); };

    // A double click at grid (17, 50) draws a top-string note at step 0.
    mouse.click (at (17, 50));
    mouse.click (at (17, 50));
    EXPECT_EQ (content.rig.doc(), "s5 0-0 f0 v80");
    EXPECT_EQ (content.rig.riffer().getHistoryIndex(), 1);

    // With the draw tool a press draws and the drag lengthens.
    content.rig.grid->keyPressed (juce::KeyPress ('6'));
    ASSERT_EQ (content.rig.grid->getChosenTool(), QNRiffGridTools::draw);
    mouse.move (at (34 * 4 + 17, 62));
    mouse.press (at (34 * 4 + 17, 62));
    mouse.drag (at (34 * 5 + 17, 62));
    mouse.drag (at (34 * 7 + 17, 62));
    mouse.release (at (34 * 7 + 17, 62));
    EXPECT_EQ (content.rig.doc(), "s4 4-7 f0 v80, s5 0-0 f0 v80");
    EXPECT_EQ (content.rig.riffer().getHistoryIndex(), 2);

    // The cursor follows the tool in force.
    mouse.move (at (34 * 10 + 17, 62));
    EXPECT_EQ (content.rig.grid->getEffectiveTool(), QNRiffGridTools::draw);
    EXPECT_NE (content.rig.grid->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // A release away from the last drag (the pointer's last move came with
    // the release): the note ends where the button was let go, in one step.
    mouse.move (at (34 * 9 + 17, 74));
    mouse.press (at (34 * 9 + 17, 74));
    mouse.drag (at (34 * 10 + 17, 74));
    mouse.release (at (34 * 12 + 17, 74));
    EXPECT_EQ (content.rig.doc(), "s3 9-12 f0 v80, s4 4-7 f0 v80, s5 0-0 f0 v80");
    EXPECT_EQ (content.rig.riffer().getHistoryIndex(), 3);
}
