/*
 * Drives the window that ties a MIDI source to a parameter, checking it through two pieces of
 * shared state: the controller map, where each row holds a parameter index or -1, and the learn
 * index. The first two tests build the window's content directly over the parameter list, while
 * the last opens the real window from a slider with an editor alive. Button clicks and window
 * changes go through the message queue, so the tests drain it before looking at the result.
 */
#include "LocalParameters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNAutomationWindowV1.h"
#include "QNSliderH.h"
#include "support/ProcessorTest.h"
#include "TempRoot.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using uitest::drain;

class ControllerWindow : public LoadedProcessorTest
{
protected:
    void SetUp() override
    {
        LoadedProcessorTest::SetUp();
        // Runs after the base set-up, so assignments present by then cannot count as a test's own;
        // -1 marks a free row.
        for (auto& entry : list().controllerMap)
            entry = -1;
        list().learnIndex = -1;
    }

    int held (int row) { return list().controllerMap[(size_t) row].load(); }

    const QNParamRow volume { QNGRow::mMasterVol };
    const QNParamRow tune { QNGRow::masterTune };
};

TEST_F (ControllerWindow, RowNamesAndColumnWidths)
{
    struct Case { int row; const char* text; };
    // From row 4 on, controller n sits at row n + 4: 7 is at row 11, 64 at 68, and 127 at 131, the
    // last of the 132 rows.
    for (const auto& c : { Case { 0, "Note On Velocity" }, Case { 3, "Bender" }, Case { 10, "6 - Data Entry(unavailable)" },
                           Case { 11, "7 - Volume" }, Case { 68, "64 - Hold Pedal" }, Case { 103, "98/99 - NRPN(unavailable)" },
                           Case { 131, "127 - Polyphonic" } })
        EXPECT_EQ (QNAutomationContentV1::controllerTexts_[c.row], c.text) << c.row;

    QNAutomationContentV1 content (&list(), volume);
    EXPECT_EQ (content.getNumRows(), 132);
    // Both columns keep equal widths: 2 x 179 leaves 22 of 380 pixels, 2 x 220 leaves 21 of 461.
    for (const auto& [width, column] : { std::pair { 380, 179 }, std::pair { 461, 220 } })
    {
        content.setSize (width, 500);
        EXPECT_EQ (content.getTable().getHeader().getColumnWidth (1), column);
        EXPECT_EQ (content.getTable().getHeader().getColumnWidth (2), column);
    }
}

TEST_F (ControllerWindow, AssignLearnAndClearFreeEveryRowOfTheParameter)
{
    list().controllerMap[11] = volume.index();
    list().controllerMap[40] = volume.index(); // a second row, as learning leaves it
    list().controllerMap[5] = tune.index();
    {
        QNAutomationContentV1 content (&list(), volume);
        // With rows 11 and 40 both held, the later one is preselected.
        EXPECT_EQ (content.getTable().getLastRowSelected(), 40);
        const auto rowAbove = content.getTable().getRowPosition (39, true);
        EXPECT_TRUE (content.getTable().getViewport()->getBounds().contains (rowAbove.getCentre())) << "the row above is in view";
        int done = 0;
        content.onDone = [&done] { ++done; };
        // Row 5 belongs to the other parameter, so assigning must take it over as well as free 11
        // and 40.
        content.getTable().selectRow (5);
        content.getAssignButton().triggerClick();
        drain();
        EXPECT_EQ (done, 1);
        EXPECT_EQ (held (5), volume.index());
        EXPECT_EQ (held (11), -1);
        EXPECT_EQ (held (40), -1);
    }
    {
        QNAutomationContentV1 content (&list(), volume);
        EXPECT_EQ (content.getTable().getLastRowSelected(), 5);
        // Opening preselected row 5, so the selection has to be dropped first to reach the
        // removal-only case.
        content.getTable().deselectAllRows();
        content.getAssignButton().triggerClick(); // nothing selected: only the removal
        drain();
        EXPECT_EQ (held (5), -1);
    }
    {
        list().controllerMap[7] = tune.index();
        QNAutomationContentV1 content (&list(), volume);
        content.getLearnButton().triggerClick();
        drain();
        EXPECT_EQ (list().learnIndex.load(), volume.index());
        QNAutomationContentV1 other (&list(), tune);
        other.getClearButton().triggerClick();
        drain();
        EXPECT_EQ (held (7), -1);
        EXPECT_EQ (list().learnIndex.load(), volume.index()) << "clear leaves another parameter's learn armed";
    }
}

TEST_F (ControllerWindow, OpensFromABoundControlAndClosesWithTheEditor)
{
    auto editor = std::make_unique<OrvoAudioProcessorEditor> (*processor);
    QNSliderH slider (nullptr, 1.0f, nullptr, 0, 0, &list(), tune);
    slider.popUpAutomationWindow();
    drain();
    auto windows = QNAutomationWindowV1::openWindows();
    ASSERT_EQ (windows.size(), 1);
    EXPECT_EQ (windows[0]->getContent().getParameter().index(), tune.index());
    EXPECT_TRUE (windows[0]->isAlwaysOnTop());

    // The close button changes nothing and closes.
    list().controllerMap[9] = tune.index();
    // Row 9 was bound while the window was open, so its surviving shows that closing does not act
    // like clear.
    windows[0]->closeButtonPressed();
    drain();
    EXPECT_TRUE (QNAutomationWindowV1::openWindows().isEmpty());
    EXPECT_EQ (held (9), tune.index());

    // A window still open goes with its editor, and no editor leaves no opener.
    slider.popUpAutomationWindow();
    drain();
    EXPECT_EQ (QNAutomationWindowV1::openWindows().size(), 1);
    editor.reset();
    drain();
    EXPECT_TRUE (QNAutomationWindowV1::openWindows().isEmpty());
    // The slider outlives the editor here, so the same call that opened a window before now has
    // none to belong to.
    slider.popUpAutomationWindow();
    drain();
    EXPECT_TRUE (QNAutomationWindowV1::openWindows().isEmpty());
}
} // namespace
