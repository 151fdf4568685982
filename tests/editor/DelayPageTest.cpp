#include "FXClickButton.h"
#include "FXComboBox.h"
#include "FXLabel.h"
#include "FXMeter.h"
#include "FXRoundPoint.h"
#include "FXStateButton.h"
#include "QNDelayV1.h"
#include "QNTextSlider.h"
#include "support/EffectsPageRig.h"
#include "support/FakePluginApi.h"
#include "support/HostGestureLog.h"

#include <cmath>

// The echo page in process: the tap panel's grid and gestures, the tap row,
// the grid box, the live rule with its fans and meters, and the send lock.

namespace
{
using DelayPage = EffectsPageRig;

float distance (juce::Point<int> corner, const FanSector& s)
{
    return std::hypot ((float) corner.x - s.centreX, (float) corner.y - s.centreY);
}

//==============================================================================
TEST_F (DelayPage, TapPanelStartsFromTheRowsAndSnapsToItsGrid)
{
    open();
    showPage (FXPageHeader::delayPage);
    auto& page = delayPage();
    auto& panel = *page.pointsPanel;
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (400, 24, 420, 219));
    EXPECT_EQ (panel.points[0].position, juce::Point<int> (170, 106));
    EXPECT_EQ (panel.points[1].position, juce::Point<int> (231, 106));
    EXPECT_EQ (panel.selectedTap, 1) << "the highest placed tap";
    EXPECT_TRUE (panel.points[1].point->highlighted);
    EXPECT_FALSE (panel.points[2].point->isVisible());
    EXPECT_EQ (page.tapLabel->getText(), "R2");
    EXPECT_EQ (page.timeSlider->paramIndex, QNParamRow (QNGRow::fxDelayTime2));

    struct Case
    {
        juce::Point<int> in;
        bool taken;
        int ring;
        float pan;
        juce::Point<int> out;
    };
    const auto& grid = *panel.fanSector;
    const Case cases[] = {
        { { 200, 100 }, true, 3, 0.0f, { 200, 101 } },    // straight above, 100 px away
        { { 200, 201 }, false, -1, 0.0f, { 200, 201 } },  // the lowest row is refused
        { { 200, 163 }, true, 0, 0.0f, { 200, 177 } },    // 37 px: the innermost ring
        { { 200, 162 }, true, 1, 0.0f, { 200, 152 } },    // 38 px: the next one
        { { 200, 12 }, true, 7, 0.0f, { 200, 0 } },       // 188 px and beyond: the outermost
        { { 5, 200 }, true, 7, -100.0f, { 0, 200 } },     // on the centre row: the left end
        { { 390, 200 }, true, 7, 100.0f, { 400, 200 } },  // and the right end
    };
    for (const auto& c : cases)
    {
        auto p = c.in;
        int ring = -1;
        float pan = 0.0f;
        EXPECT_EQ (grid.snapTo (p, ring, pan), c.taken) << c.in.toString();
        EXPECT_EQ (ring, c.ring) << c.in.toString();
        EXPECT_NEAR (pan, c.pan, 1e-3f) << c.in.toString();
        EXPECT_EQ (p, c.out) << c.in.toString();
    }

    // A time of 8 puts the point on the outermost ring, wherever it was.
    write (QNGRow::fxDelayTime1, 8.0f);
    refresh();
    EXPECT_NEAR (distance (panel.points[0].position, grid), 200.0f, 1.0f);
}

TEST_F (DelayPage, DoubleClickPlacesTheFirstFreeTapTimeAndPanBeforeItsSwitches)
{
    open (true);
    showPage (FXPageHeader::delayPage);
    auto& page = delayPage();
    auto& panel = *page.pointsPanel;
    write (QNGRow::fxDelayActivated4, 1.0f);
    refresh();
    EXPECT_EQ (panel.selectedTap, 1) << "the selection stays while its tap is placed";
    EXPECT_TRUE (panel.points[3].point->isVisible());

    FakePluginApi recorder;
    recorder.table = &list();
    panel.api = &recorder;
    // The corner (200, 101) lies on ring 3 straight above the centre.
    mouse->doubleClick (at (400 + 200 + panel.pointHalfWidth, 24 + 101 + panel.pointHalfWidth));
    uitest::drain();
    const std::vector<std::pair<QNParamRow, float>> expected {
        { QNGRow::fxDelayTime3, 4.0f },
        { QNGRow::fxDelayPan3, 0.0f },
        { QNGRow::fxDelayEnabled3, 1.0f },
        { QNGRow::fxDelayActivated3, 1.0f },
    };
    EXPECT_EQ (recorder.guiChanges, expected);
    EXPECT_EQ (panel.selectedTap, 2);
    EXPECT_TRUE (panel.points[2].point->isVisible());
    EXPECT_EQ (page.tapLabel->getText(), "L3");
    EXPECT_EQ (page.panSlider->paramIndex, QNParamRow (QNGRow::fxDelayPan3));

    // With six taps placed a double click places nothing.
    write (QNGRow::fxDelayActivated5, 1.0f);
    write (QNGRow::fxDelayActivated6, 1.0f);
    refresh();
    recorder.guiChanges.clear();
    mouse->doubleClick (at (400 + 60, 24 + 150));
    uitest::drain();
    EXPECT_TRUE (recorder.guiChanges.empty());
    panel.api = processor.get();
}

TEST_F (DelayPage, DragMovesThePressedTapWithItsOwnGestures)
{
    open (true);
    showPage (FXPageHeader::delayPage);
    auto& page = delayPage();
    auto& panel = *page.pointsPanel;
    // The times are no host parameters: the pans carry the gestures a host sees.
    GestureLog gestures;
    processor->juce::AudioProcessor::addListener (&gestures);
    auto inPanel = [&] (int x, int y) { return at (400 + x, 24 + y); };

    // Tap 1 from its point onto ring 1 straight above the centre; the drag
    // passes over tap 2, which must not take the writes.
    mouse->move (inPanel (179, 115));
    mouse->press (inPanel (179, 115));
    EXPECT_EQ (panel.selectedTap, 0);
    mouse->drag (inPanel (240, 115));
    mouse->drag (inPanel (209, 159));
    mouse->release (inPanel (209, 159));
    uitest::drain();
    EXPECT_FLOAT_EQ (read (QNGRow::fxDelayTime1), 2.0f);
    EXPECT_FLOAT_EQ (read (QNGRow::fxDelayPan1), 0.0f);
    EXPECT_FLOAT_EQ (read (QNGRow::fxDelayPan2), 20.0f) << "the hovered tap stays";
    EXPECT_EQ (panel.points[0].position, juce::Point<int> (200, 152));
    EXPECT_EQ (gestures.begins[QNGRow::fxDelayPan1], 1);
    EXPECT_EQ (gestures.ends[QNGRow::fxDelayPan1], 1);
    EXPECT_EQ (gestures.begins.size(), 1u) << "no other row's gesture (the hovered tap's, the feedback's)";
    EXPECT_EQ (gestures.ends.size(), 1u);

    // Below the grid a drag moves nothing; a press beside the points drags nothing.
    mouse->press (inPanel (209, 159));
    mouse->drag (inPanel (209, 215));
    mouse->release (inPanel (209, 215));
    EXPECT_FLOAT_EQ (read (QNGRow::fxDelayTime1), 2.0f);
    mouse->press (inPanel (30, 30));
    EXPECT_FALSE (panel.dragging);
    mouse->release (inPanel (30, 30));
    EXPECT_EQ (gestures.begins[QNGRow::fxDelayPan1], 2);
    EXPECT_EQ (gestures.ends[QNGRow::fxDelayPan1], 2);

    // A release away from the last drag position (the pointer's last move
    // came with the release): the tap lands where the button was let go.
    mouse->press (inPanel (209, 159));
    mouse->drag (inPanel (240, 115));
    ASSERT_NE (read (QNGRow::fxDelayPan1), 0.0f);
    mouse->release (inPanel (209, 159));
    uitest::drain();
    EXPECT_FLOAT_EQ (read (QNGRow::fxDelayTime1), 2.0f);
    EXPECT_FLOAT_EQ (read (QNGRow::fxDelayPan1), 0.0f);
    EXPECT_EQ (panel.points[0].position, juce::Point<int> (200, 152));
    EXPECT_EQ (gestures.ends[QNGRow::fxDelayPan1], 3);
    processor->juce::AudioProcessor::removeListener (&gestures);
}

TEST_F (DelayPage, TapRowFollowsTheSelectionAndTheGridBoxItsItems)
{
    open (true);
    showPage (FXPageHeader::delayPage);
    auto& page = delayPage();
    auto& panel = *page.pointsPanel;

    // Removing the selected tap hands the row to the highest tap left.
    mouse->click (centreOf (*page.removeButton));
    uitest::drain();
    EXPECT_FLOAT_EQ (read (QNGRow::fxDelayActivated2), -1.0f);
    EXPECT_EQ (panel.selectedTap, 0);
    EXPECT_FALSE (panel.points[1].point->isVisible());
    EXPECT_EQ (page.tapLabel->getText(), "L1");
    EXPECT_EQ (page.volumeSlider->paramIndex, QNParamRow (QNGRow::fxDelayVolumeGain1));
    EXPECT_TRUE (page.tapOnButton->isEnabled());

    // The row writes the selected tap; the low cut writes -1 for off.
    mouse->click (centreOf (*page.lowCutButton));
    uitest::drain();
    EXPECT_FLOAT_EQ (read (QNGRow::fxDelayLowcutEnabled1), -1.0f);

    // The last one gone: the row is disabled and unbound, the label keeps its text.
    mouse->click (centreOf (*page.removeButton));
    uitest::drain();
    EXPECT_EQ (panel.selectedTap, -1);
    EXPECT_FALSE (page.tapOnButton->isEnabled());
    EXPECT_FALSE (page.timeSlider->active);
    EXPECT_TRUE (page.timeSlider->paramIndex.isNone());
    EXPECT_EQ (page.tapLabel->getText(), "L1");
    mouse->click (centreOf (*page.tapOnButton));
    EXPECT_FLOAT_EQ (read (QNGRow::fxDelayEnabled1), 1.0f) << "a disabled row writes nothing";

    // Elsewhere placed: the refresh selects it.
    write (QNGRow::fxDelayActivated5, 1.0f);
    write (QNGRow::fxDelayPan5, 40.0f);
    refresh();
    EXPECT_EQ (panel.selectedTap, 4);
    EXPECT_EQ (page.tapLabel->getText(), "R5");

    // The grid box: "1/1" ... "1/32D"; item 9 is "1/4T" and writes 8; no choice writes nothing.
    auto& box = *page.gridBox;
    ASSERT_EQ (box.getNumItems(), 18);
    EXPECT_EQ (box.getItemText (0), "1/1");
    EXPECT_EQ (box.getItemText (17), "1/32D");
    EXPECT_EQ (box.getSelectedId(), 5) << "the default grid, 1/16";
    box.setSelectedItemIndex (8, juce::sendNotificationSync);
    EXPECT_EQ (box.getItemText (8), "1/4T");
    EXPECT_FLOAT_EQ (read (QNGRow::fxDelayGrid), 8.0f);
    box.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (read (QNGRow::fxDelayGrid), 8.0f);
}

TEST_F (DelayPage, RunsOnlyWhileShownAndOnAndItsFansFollowTheWetLevel)
{
    open (true);
    showPage (FXPageHeader::delayPage);
    auto& page = delayPage();
    auto& history = rack().delay.history;
    EXPECT_FALSE (page.isLive()) << "the echo is off";
    EXPECT_FALSE (history.historyEnabled.load());

    mouse->click (centreOf (*page.header->pageSwitch));
    EXPECT_FLOAT_EQ (read (QNGRow::fxDelayToggle), 1.0f);
    EXPECT_TRUE (page.isLive());
    EXPECT_TRUE (history.historyEnabled.load());

    // The test stands in for the audio thread: one entry per ring per tick,
    // the wet level at a wet gain of 0 dB (the fans show it 10 dB up).
    auto feed = [&] (float wetDb) {
        const float g = std::pow (10.0f, wetDb / 20.0f);
        for (auto* ring : { &history.inputLeft, &history.inputRight, &history.sendLeft, &history.sendRight })
        {
            ring->feed (0.5f);
            ring->insert();
        }
        for (auto* ring : { &history.outputLeft, &history.outputRight })
        {
            ring->feed (g, 1.0f);
            ring->insert();
        }
    };
    const float sy = 2.0f / 288.0f;
    auto pixels = [&] (float r) { return r / sy; };
    EXPECT_TRUE (page.fansHidden);
    page.tick(); // nothing ready: nothing happens
    EXPECT_TRUE (page.fansHidden);

    struct Case
    {
        float wetDb;
        float radius;
    };
    const Case cases[] = { { -95.0f, 48.0f }, { -10.0f, 175.0f }, { 0.0f, 200.4f }, { 20.0f, 200.4f } };
    for (const auto& c : cases)
    {
        feed (c.wetDb);
        page.tick();
        EXPECT_NEAR (pixels (page.leftFan.vertices[100].radius), c.radius, 0.5f) << c.wetDb;
        EXPECT_NEAR (pixels (page.rightFan.vertices[100].radius), c.radius, 0.5f) << c.wetDb;
        EXPECT_NEAR (pixels (page.leftFan.vertices[101].radius), 48.0f, 0.01f) << "the inner edge stays";
    }
    EXPECT_FALSE (page.fansHidden);
    EXPECT_NEAR (page.inMeter->leftLevel, -6.02f, 0.05f);
    // A value reaches the left end after 100 further pushes, and is gone after one more.
    for (int i = 0; i < 100; ++i)
    {
        feed (-95.0f);
        page.tick();
    }
    EXPECT_NEAR (pixels (page.leftFan.vertices[0].radius), 200.4f, 0.5f);
    feed (-95.0f);
    page.tick();
    EXPECT_NEAR (pixels (page.leftFan.vertices[0].radius), 48.0f, 0.5f);

    // Rack off by automation: the refresh stops the page and clears it.
    feed (0.0f);
    write (QNGRow::fxBypassed, -1.0f);
    refresh();
    EXPECT_FALSE (page.isLive());
    EXPECT_FALSE (history.historyEnabled.load());
    EXPECT_TRUE (page.fansHidden);
    EXPECT_EQ (history.inputLeft.getSize(), 0) << "the rings are emptied";
    EXPECT_FLOAT_EQ (page.inMeter->leftLevel, -60.0f);
    EXPECT_NEAR (pixels (page.leftFan.vertices[100].radius), 48.0f, 0.01f);
    write (QNGRow::fxBypassed, 1.0f);
    refresh();
    EXPECT_TRUE (page.isLive());

    // Another page: stopped.
    showPage (FXPageHeader::equaliserPage);
    EXPECT_FALSE (page.isLive());
    EXPECT_FALSE (history.historyEnabled.load());
}

TEST_F (DelayPage, SendLockIsTheEnginesAndUnlockingAppliesTheRows)
{
    auto& delay = rack().delay;
    delay.sendLock = true;
    write (QNGRow::fxDelaySend, -20.0f);
    list().processPendingChanges(); // the audio thread's next block
    open (true);
    showPage (FXPageHeader::delayPage);
    auto& page = delayPage();
    EXPECT_TRUE (page.lockButton->getToggleState()) << "the page shows the engine's lock";
    EXPECT_TRUE (delay.sendLock.load()) << "opening changes nothing";
    const float held = delay.outputLevel;
    EXPECT_NE (held, -20.0f);

    // The lock works with no tap selected.
    write (QNGRow::fxDelayActivated1, -1.0f);
    write (QNGRow::fxDelayActivated2, -1.0f);
    refresh();
    ASSERT_EQ (page.pointsPanel->selectedTap, -1);
    mouse->click (centreOf (*page.lockButton));
    EXPECT_FALSE (delay.sendLock.load());
    list().processPendingChanges();
    EXPECT_FLOAT_EQ (delay.outputLevel, -20.0f) << "unlocking applies the rows";
    EXPECT_FLOAT_EQ (delay.sendLevel, read (QNGRow::fxDelaySendReverb));
    mouse->click (centreOf (*page.lockButton));
    EXPECT_TRUE (delay.sendLock.load());
    write (QNGRow::fxDelaySendReverb, -33.0f);
    list().processPendingChanges();
    EXPECT_NE (delay.sendLevel, -33.0f);
}
} // namespace
