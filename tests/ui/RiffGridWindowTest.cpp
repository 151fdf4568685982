// The riff note grid in its standalone window, clicked through the window
// system as a user would.

#include <gtest/gtest.h>

#include "RiffGridWindow.h"
#include "UiTestSupport.h"

#include "QNLookAndFeelV1.h"
#include "QNRiffGridImages.h"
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

// The context menu draws each tool's icon from its two-frame strip: the plain
// look, and for the tool in force the ticked look, whole in the item's row.
TEST (RiffGridWindow, TheMenuShowsTheToolInForceWithItsWholeIcon)
{
    const auto& images = QNRiffGridImages::get();
    auto& skin = QNLookAndFeelV1::getDefault();
    for (int tool : QNRiffGridTools::menuTools())
    {
        juce::DrawableImage icon (images.toolIcons[(size_t) tool]);
        auto item = [&] (bool ticked) {
            juce::Image row (juce::Image::ARGB, 150, 24, true);
            juce::Graphics g (row);
            skin.drawPopupMenuItem (g, { 0, 0, 150, 24 }, false, true, false, ticked, false, QNRiffGridTools::itemText (tool), {},
                                    &icon, nullptr);
            return row;
        };
        // Pixels the icon covers in the lower half of its 26-pixel column.
        auto lowerHalf = [] (const juce::Image& row) {
            int n = 0;
            for (int y = 13; y < 24; ++y)
                for (int x = 1; x < 27; ++x)
                    n += row.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            return n;
        };
        const auto plain = item (false), ticked = item (true);
        EXPECT_GT (lowerHalf (ticked), 20) << "tool " << tool << ": the ticked icon is cut in half";
        int differing = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 1; x < 27; ++x)
                differing += plain.getPixelAt (x, y) != ticked.getPixelAt (x, y) ? 1 : 0;
        EXPECT_GT (differing, 0) << "tool " << tool << ": the tick shows no other look";
    }
}
