/*
 * Checks the small display components by setting their levels, frames and flags or sending them
 * mouse and key events, then reading back what they show or report. Pixels come from snapshots,
 * where an alpha of 0 means nothing was painted; other results come from public fields, listener
 * counts or a model that logs its calls. Mouse positions are in the coordinates of the driver's
 * window, so points inside a component are converted first. Several tests carry state from one
 * step to the next, so the order of their steps matters.
 */
#include "UiTestSupport.h"

#include "FXMeter.h"
#include "OpaqueMeter.h"
#include "FXPointImages.h"
#include "FXRoundPoint.h"
#include "QNPeakMeterV1.h"
#include "QNPick.h"
#include "QNPoint.h"
#include "QNSpinner.h"
#include "QNStarsV1.h"
#include "QNString.h"
#include "QNTableListBoxV1.h"
#include "QNTransparentComponent.h"
#include "TableRowComp.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace
{
// Opaque red by default, so a pixel drawn from it has an alpha above 0 and litRows() counts it.
juce::Image solid (int w, int h, juce::Colour c = juce::Colours::red)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

/** The rows of column x that show something. */
std::vector<int> litRows (juce::Component& c, int x)
{
    // Works for components that leave their background transparent: an opaque one would make all
    // its rows count as lit.
    const auto image = uitest::snapshot (c);
    std::vector<int> rows;
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getAlpha() > 0)
            rows.push_back (y);
    return rows;
}

// Both ends are included, so range (50, 99) holds 50 rows; with from above to the result is empty.
std::vector<int> range (int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back (i);
    return v;
}

constexpr float inf = std::numeric_limits<float>::infinity();
} // namespace

TEST (Meters, BarsFromBottomAndFromTopOverTheirRange)
{
    // The level -60 is the low end of the bar and 0 its top, spread over 100 rows.
    FXMeter meter (solid (4, 100), -60.0f);
    meter.setSize (10, 100);
    struct Case { float level; bool fromBottom; std::vector<int> rows; };
    // Level -30 is halfway from -60 to 0, so from the bottom it lights rows 50 to 99. From the top
    // the bar covers the remaining part, rows 0 to 49, and so shrinks as the level rises. Levels
    // beyond the range are held at its ends, and NaN counts as the low end.
    const Case cases[] = {
        { -60.0f, true, {} }, { -60.0f, false, range (0, 99) },
        { -30.0f, true, range (50, 99) }, { -30.0f, false, range (0, 49) },
        { 0.0f, true, range (0, 99) }, { 0.0f, false, {} },
        { 6.0f, true, range (0, 99) }, { 6.0f, false, {} },
        { std::nanf (""), true, {} }, { -inf, true, {} }, { inf, true, range (0, 99) },
    };
    for (const auto& c : cases)
    {
        meter.leftLevel = meter.rightLevel = c.level;
        meter.fromBottom = c.fromBottom;
        // Column 1 lies in the left bar and column 8 in the right one; both got the same level, so
        // they must light the same rows.
        EXPECT_EQ (litRows (meter, 1), c.rows) << c.level << (c.fromBottom ? " bottom" : " top");
        EXPECT_EQ (litRows (meter, 8), c.rows) << "right bar";
    }

    FXMeterOpaque opaque (solid (10, 100, juce::Colours::black), solid (4, 100));
    opaque.setSize (10, 100);
    EXPECT_EQ (opaque.leftLevel, -70.0f);
    // The background is opaque here, so alpha tells nothing. The lowest row would turn red first
    // if a bar were drawn; red 0 means the black still shows.
    EXPECT_EQ (uitest::pixel (opaque, 1, 99).getRed(), 0) << "starts empty over its background";

    FXMeterHOpaque horizontal ({}, solid (100, 4));
    horizontal.setSize (100, 10);
    // Counts columns without painting: -30 fills half of the 100, 3 is held at the full width, and
    // both -70 and NaN give none.
    for (auto [level, columns] : { std::pair { -70.0f, 0 }, { -30.0f, 50 }, { 3.0f, 100 }, { std::nanf (""), 0 } })
        EXPECT_EQ (horizontal.barColumns (level), columns) << level;

    // With no image and a low end of 0, equal to the top, there is no span to divide the level
    // over; the meter must still paint, and show nothing.
    FXMeter empty ({}, 0.0f);
    empty.setSize (10, 100);
    EXPECT_EQ (uitest::countVisible (uitest::snapshot (empty)), 0);
}

TEST (Meters, PeakMeterReadsLevelsWrittenByAnotherThread)
{
    // These levels are linear gains, unlike the ones above: 1.0 lights all 97 rows, while 0.0005,
    // about -66 dB, is too low to light one. The meter gets their addresses, so they are declared
    // before it and outlive it.
    std::atomic<float> left { 1.0f }, right { 0.0005f };
    QNPeakMeterV1 meter (&left, &right, solid (12, 97));
    meter.setSize (30, 97);
    EXPECT_EQ (litRows (meter, 2), range (0, 96));
    EXPECT_TRUE (litRows (meter, 25).empty());
    right = std::nanf ("");
    EXPECT_TRUE (litRows (meter, 25).empty());

    // The audio side writes while the message thread paints: relaxed atomics, no lock.
    std::atomic<bool> stop { false };
    // Left sweeps from 0 to just past 1 and right runs the opposite way to just below 0, so the
    // painting also meets values slightly outside 0 to 1. The thread uses this test's locals by
    // reference and must be joined before they go.
    std::thread audio ([&] {
        float v = 0.0f;
        while (! stop.load())
        {
            left.store (v, std::memory_order_relaxed);
            right.store (1.0f - v, std::memory_order_relaxed);
            v = v > 1.0f ? 0.0f : v + 0.01f;
        }
    });
    // No pixels are compared, as the levels change while the meter paints; the loop has to get
    // through 50 paints.
    for (int i = 0; i < 50; ++i)
        uitest::snapshot (meter);
    // Must come before join(), which would otherwise wait for a loop that never ends.
    stop = true;
    audio.join();
}

TEST (Meters, PeakMeterRepaintsOnlyWhenABarChanges)
{
    std::atomic<float> left { 0.5f }, right { 0.0f };
    QNPeakMeterV1 meter (&left, &right, solid (12, 97));
    meter.setSize (30, 97);
    // refresh() answers whether the bars differ from what was last painted, so the first call says
    // yes and the snapshot after it settles the state.
    EXPECT_TRUE (meter.refresh()) << "nothing painted yet";
    uitest::snapshot (meter);
    EXPECT_FALSE (meter.refresh()) << "an idle meter asks for no paint";

    struct Case
    {
        float left, right;
        bool repaint;
    };
    // The cases run as a sequence, each judged against the one before. Left at 4.0 repaints
    // because it was at 0.25; 8.0 does not, because the bar is already full.
    for (const auto& c : { Case { 0.5f, 0.0f, false },       // unchanged
                           Case { 0.5001f, 0.0f, false },    // the same row
                           Case { 0.25f, 0.0f, true },       // another row
                           Case { 0.25f, std::nanf (""), false }, // not finite: the floor, as 0
                           Case { 0.25f, 0.0001f, false },   // below the floor
                           Case { 4.0f, 0.0f, true },        // past the top
                           Case { 8.0f, 0.0f, false } })     // still past the top
    {
        left = c.left;
        right = c.right;
        EXPECT_EQ (meter.refresh(), c.repaint) << c.left << " " << c.right;
        // Paints even when no repaint was asked for, so the next case starts from a meter that
        // shows this one.
        uitest::snapshot (meter);
    }
}

TEST (Points, LayerForwardsInParentSpaceAndPointsShowTheirFrames)
{
    struct Parent : juce::Component
    {
        // getPosition() is relative to the component the event was made for, so a layer passing
        // its event on unconverted would leave (3, 4) here.
        void mouseDown (const juce::MouseEvent& e) override { at = e.getPosition(); ++presses; }
        void mouseDoubleClick (const juce::MouseEvent&) override { ++doubles; }
        juce::Point<int> at;
        int presses = 0, doubles = 0;
    } parent;
    parent.setSize (100, 100);
    QNTransparentComponent layer (30, 30);
    layer.setTopLeftPosition (10, 20);
    parent.addAndMakeVisible (layer);
    uitest::MouseDriver mouse (parent);
    const auto at = mouse.window.getLocalPoint (&layer, juce::Point<int> (3, 4));
    mouse.click (at);
    // The layer sits at (10, 20), so its own point (3, 4) is (13, 24) in the parent.
    EXPECT_EQ (parent.at, juce::Point<int> (13, 24));
    EXPECT_EQ (uitest::countVisible (uitest::snapshot (layer)), 0);

    // A layer with no parent has nobody to forward to; the handler is called directly and must
    // simply return.
    QNTransparentComponent orphan (10, 10);
    orphan.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                        &orphan, &orphan, juce::Time(), {}, juce::Time(), 1, false));

    // Two frames stacked in one image: rows 0 to 14 are red, rows 15 to 29 blue, and row 30 stays
    // transparent. The height of one frame is 15, which is 31 / 2 in whole numbers.
    juce::Image twoFrames (juce::Image::ARGB, 15, 31, true);
    twoFrames.clear ({ 0, 0, 15, 15 }, juce::Colours::red);
    twoFrames.clear ({ 0, 15, 15, 15 }, juce::Colours::blue);
    FXRoundPoint point (twoFrames);
    EXPECT_EQ (point.getHeight(), 15);
    EXPECT_EQ (uitest::pixel (point, 7, 7).getRed(), 255);
    point.highlighted = true;
    EXPECT_EQ (uitest::pixel (point, 7, 7).getBlue(), 255);

    FXRoundPoint broken ({});
    EXPECT_EQ (uitest::countVisible (uitest::snapshot (broken)), 0);

    auto& images = FXPointImages::getDefault();
    // Both sizes are asserted because the loop below indexes the two lists together.
    ASSERT_EQ (images.images.size(), 9u);
    ASSERT_EQ (FXPointImages::pointColors_.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
    {
        ASSERT_TRUE (images.images[i].isValid()) << i;
        const auto centre = images.images[i].getPixelAt (7, 7);
        const auto want = FXPointImages::pointColors_[i];
        // Compares hue alone, so shading in the picture does not matter. JUCE hues run from 0 to
        // 1, which makes 0.06 about 22 degrees of the colour wheel.
        EXPECT_LT (std::abs (centre.getHue() - want.getHue()), 0.06f) << "point " << i << " in its colour";
    }
}

TEST (Stars, DragRightClickAndLimits)
{
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    } counter;
    QNStarsV1 stars (&counter);
    // The drags below are measured in fifths of the width; a width of 0 would put them all on one
    // spot.
    ASSERT_GT (stars.getWidth(), 0);
    uitest::MouseDriver mouse (stars);
    const auto left = mouse.window.getLocalPoint (&stars, juce::Point<int> (1, 3));
    const int fifth = stars.getWidth() / 5;

    mouse.press (left, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    mouse.release (left);
    EXPECT_EQ (counter.changes, 0) << "nothing to clear";

    mouse.press (left);
    // From x = 1, three fifths to the right gives 3 stars. Forty fifths is eight widths away and
    // is held at 5, and one fifth further changes nothing, so it sends no notice.
    mouse.drag (left + juce::Point<int> (3 * fifth, 0));
    mouse.drag (left + juce::Point<int> (40 * fifth, 0));
    mouse.drag (left + juce::Point<int> (41 * fifth, 0));
    mouse.release (left + juce::Point<int> (41 * fifth, 0));
    EXPECT_EQ (stars.rating, 5);
    EXPECT_EQ (counter.changes, 2) << "3, then 5, and nothing while held at the limit";

    // Just the count is reset; the rating is still 5 from the drag above. Two changes that end on
    // 5 again mean it left 5 and came back within this gesture.
    counter.changes = 0;
    mouse.press (left);
    mouse.drag (left + juce::Point<int> (-fifth, 0));
    mouse.drag (left + juce::Point<int> (1, 0));
    mouse.release (left + juce::Point<int> (1, 0));
    EXPECT_EQ (stars.rating, 5);
    EXPECT_EQ (counter.changes, 2);

    counter.changes = 0;
    // Alt with a press clears the rating, 5 to 0, and the press and release together count as one
    // change.
    mouse.press (left, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    mouse.release (left);
    EXPECT_EQ (stars.rating, 0);
    EXPECT_EQ (counter.changes, 1);

    // A release away from the last drag (the pointer's last move came with
    // the release): the rating is the release point's.
    mouse.press (left);
    mouse.drag (left + juce::Point<int> (fifth, 0));
    // Fixes the rating at 1 before the release, so the 3 below can come from the release point
    // alone.
    ASSERT_EQ (stars.rating, 1);
    mouse.release (left + juce::Point<int> (3 * fifth, 0));
    EXPECT_EQ (stars.rating, 3);
}

TEST (Animations, SpinnerStepsAndStringFrames)
{
    QNSpinner spinner;
    EXPECT_EQ (spinner.angles.size(), 13);
    spinner.setSize (50, 50);
    spinner.step();
    EXPECT_EQ (spinner.currentIndex, 1);
    // Starting at entry 1, eleven steps reach entry 12 and the twelfth wraps to 1, skipping entry
    // 0.
    for (int i = 0; i < 12; ++i)
        spinner.step();
    EXPECT_EQ (spinner.currentIndex, 1) << "12 steps a turn, never entry 0";
    EXPECT_GT (uitest::countVisible (uitest::snapshot (spinner)), 0);

    // Three frames of 20 by 4 in red, green and blue, so the colour of a pixel tells which frame
    // is painted. The test calls tick() itself rather than wait for the timer.
    const auto strip = uitest::makeStrip ({ 0xffff0000, 0xff00ff00, 0xff0000ff }, 20, 4);
    QNString string (uitest::dataOf (strip), uitest::sizeOf (strip));
    string.setSize (20, 4);
    string.tick();
    EXPECT_FALSE (string.isAnimating()) << "a string at rest runs no timer";
    string.setSounding (true);
    EXPECT_TRUE (string.isAnimating());
    string.tick();
    string.tick();
    EXPECT_EQ (string.frame, 2);
    EXPECT_EQ (uitest::pixel (string, 5, 2).getBlue(), 255);
    // Stopped at frame 2, the string needs one more tick to return to frame 0, and that tick also
    // ends the timer.
    string.setSounding (false);
    EXPECT_TRUE (string.isAnimating()) << "back to frame 0 first";
    string.tick();
    EXPECT_EQ (string.frame, 0);
    EXPECT_FALSE (string.isAnimating());

    QNPick pick ({});
    pick.index = 9;
    // Called directly, since the test sets no size that would trigger it; the bounds expected
    // below are those for index 9.
    pick.resized();
    EXPECT_EQ (pick.image.getBounds(), juce::Rectangle<int> (11, 0, 47, 54));
}

namespace
{
// Logs its calls as text in order, so a test can compare the whole list and notice an extra call
// as well as a missing one.
struct TableModel : QNTableListBoxModel
{
    int getNumRows() override { return rows; }
    // Filling with a transparent colour leaves the row's own background visible, which the stripe
    // checks rely on.
    void paintCell (juce::Graphics& g, int, int, int w, int h, bool) override { g.fillAll (juce::Colours::black.withAlpha (0.0f)); juce::ignoreUnused (w, h); }
    void cellClicked (int row, int column, const juce::MouseEvent&) override { calls.add ("click " + juce::String (row) + " " + juce::String (column)); }
    void cellDoubleClicked (int row, int column, const juce::MouseEvent&) override { calls.add ("cell-double " + juce::String (row) + " " + juce::String (column)); }
    void returnKeyPressed (int) override { calls.add ("return"); }
    void onRowDoubleClicked (int row) override { calls.add ("open " + juce::String (row)); }
    // An empty var offers nothing to drag, so no drag begins and the next mouse move asks again.
    juce::var getDragSourceDescription (const juce::SparseSet<int>&) override { ++dragAsks; return {}; }
    int rows = 5;
    int dragAsks = 0;
    juce::StringArray calls;
};
} // namespace

TEST (Table, ColumnsAtXRowsClicksAndReturnOncePerPress)
{
    TableModel model;
    QNTableListBoxV1 table ("t", &model);
    table.getHeader().addColumn ("Name", 1, 100);
    table.getHeader().addColumn ("Rating", 2, 80);
    table.setSize (300, 26 * 6);
    // Column 1 covers x 0 to 99 and column 2, 80 wide, covers 100 to 179. Outside them the answer
    // is 0, which JUCE does not allow as a column's id.
    for (auto [x, id] : { std::pair { -1, 0 }, { 0, 1 }, { 99, 1 }, { 100, 2 }, { 179, 2 }, { 180, 0 } })
        EXPECT_EQ (table.columnIdAtX (x), id) << x;

    uitest::MouseDriver mouse (table);
    auto* row1 = dynamic_cast<TableRowComp*> (table.getComponentForRowNumber (1));
    ASSERT_NE (row1, nullptr);
    const auto cell = [&] (TableRowComp* r, int x) { return mouse.window.getLocalPoint (r, juce::Point<int> (x, 10)); };

    // Unselected row: selects at once and reports the cell.
    mouse.click (cell (row1, 50));
    EXPECT_EQ (table.getSelectedRow(), 1);
    EXPECT_EQ (model.calls, juce::StringArray ({ "click 1 1" }));

    // Selected row, pressed and dragged: nothing on release; the drag is asked each time.
    model.calls.clear();
    mouse.press (cell (row1, 50));
    mouse.drag (cell (row1, 70));
    mouse.drag (cell (row1, 90));
    mouse.release (cell (row1, 90));
    EXPECT_TRUE (model.calls.isEmpty());
    EXPECT_EQ (model.dragAsks, 2);

    // Double click beyond the last column: open only.
    model.calls.clear();
    // x = 250 is inside the 300 wide table but past the columns, which end at 180. A "cell-double"
    // entry in the log would mean a column was wrongly found there.
    table.getComponentForRowNumber (1)->mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 250.0f, 10.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                                            row1, row1, juce::Time(), { 250.0f, 10.0f }, juce::Time(), 2, false));
    EXPECT_EQ (model.calls, juce::StringArray ({ "open 1" }));

    // Return with one selected row: open once per press; repeats are swallowed.
    model.calls.clear();
    const juce::KeyPress ret (juce::KeyPress::returnKey);
    // True means the key was taken. The second call, with no key change between, is a repeat:
    // taken too, but it opens nothing, so the three Returns here log two opens.
    EXPECT_TRUE (table.keyPressed (ret, &table));
    EXPECT_TRUE (table.keyPressed (ret, &table));
    EXPECT_FALSE (table.keyPressed (juce::KeyPress ('a'), &table)) << "another key is not taken for Return";
    table.keyStateChanged (false, &table);
    EXPECT_TRUE (table.keyPressed (ret, &table));
    EXPECT_EQ (model.calls, juce::StringArray ({ "open 1", "open 1" }));

    // No selection: Return goes on to the list box.
    table.keyStateChanged (false, &table);
    table.deselectAllRows();
    EXPECT_FALSE (table.keyPressed (ret, &table));

    // Striped rows with an unpainted line under each; a row past the end keeps no cells.
    auto* row2 = dynamic_cast<TableRowComp*> (table.getComponentForRowNumber (2));
    ASSERT_NE (row2, nullptr);
    // Takes the pointer off the row it last clicked before the pixels are read.
    mouse.move ({ 1, 1 });
    const auto shot = uitest::snapshot (*row2);
    EXPECT_EQ (shot.getPixelAt (5, 5).getARGB(), 0xffffffffu);
    // Row 25 is the unpainted line under the row; the snapshot keeps it transparent. The two rows
    // differ in shade, white for row 2 and a light grey for row 1.
    EXPECT_EQ (shot.getPixelAt (5, 25).getAlpha(), 0);
    EXPECT_EQ (uitest::snapshot (*row1).getPixelAt (5, 5).getARGB(), 0xfffafafau);
}

TEST (Meters, PeakMeterOnScreenReadsAtDisplayFramesOnly)
{
    std::atomic<float> left { 0.5f }, right { 0.0f };
    QNPeakMeterV1 meter (&left, &right, solid (12, 97));
    meter.setSize (30, 97);
    EXPECT_TRUE (meter.readsOnTimer()) << "off screen its own timer reads";
    // Called by hand in place of a window; the first frame is enough to make the meter give up its
    // timer.
    meter.displayFrame();
    EXPECT_FALSE (meter.readsOnTimer()) << "the window's frames read instead: no wake-up of its own";
}
