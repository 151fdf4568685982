#include "LocalParameters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QGStrumPanelV2.h"
#include "QNAutomationControl.h"
#include "QNGParameterRowNames.h"
#include "QNStrumChordSection.h"
#include "QNStrumPatternSection.h"
#include "QNStrumSEQMap.h"
#include "engine/QNSequencer.h"
#include "support/TempRoot.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

// The strummer page in the plug-in window, driven with mouse events through
// the window's peer: the chord map and the step grid at their window pixels,
// the ADSR pair swap and the routing of the strum settings.

namespace
{
class StrumPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TempRoot::clear();
        processor = std::make_unique<OrvoAudioProcessor>();
        processor->waitForLoad();
        list().animationsOff = true;
        editor = std::make_unique<OrvoAudioProcessorEditor> (*processor);
        driver = std::make_unique<uitest::MouseDriver> (*editor);
        driver->click (driver->centreOf (editor->getHeader().getTab (QNGEditorHeader::strummerTab)));
        page = dynamic_cast<QGStrumPanelV2*> (editor->getPages().getPage ("strum"));
        ASSERT_NE (page, nullptr);
    }

    void TearDown() override
    {
        driver.reset();
        editor.reset();
        processor.reset();
    }

    QNGParameterList& list() { return processor->getParameterList(); }
    void tick()
    {
        processor->getController().processGuiUpdate();
        uitest::drain();
    }
    /** A pixel of the plug-in window, in the driver's coordinates. */
    juce::Point<int> px (int x, int y) { return driver->window.getLocalPoint (editor.get(), juce::Point<int> (x, y)); }
    /** The bound control shown at a page point. */
    QNGRow rowAt (juce::Point<int> p)
    {
        auto* c = dynamic_cast<QNAutomationControl*> (page->getComponentAt (p));
        return c != nullptr ? QNGRows::of (c->paramIndex) : QNGRow::none;
    }

    std::unique_ptr<OrvoAudioProcessor> processor;
    std::unique_ptr<OrvoAudioProcessorEditor> editor;
    std::unique_ptr<uitest::MouseDriver> driver;
    QGStrumPanelV2* page = nullptr;
};
} // namespace

TEST_F (StrumPage, MapEditsTheEditedBankAndPublishesIt)
{
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 290, 1250, 290));
    processor->setParameterFromGUI (QNGRow::sChordIndex, 2.0f, nullptr);
    tick();
    const int slot = page->getChordSection().shownSlot();
    ASSERT_EQ (slot, 2);

    list().editedChordBank[(size_t) slot].frets[5] = 0;
    page->getChordSection().refreshMap();
    const auto playedBefore = list().chordBank;

    driver->move (px (384, 319));
    driver->click (px (384, 319));
    const auto& edited = list().editedChordBank[(size_t) slot];
    EXPECT_EQ (edited.frets[5], 3);
    // Processing was never prepared: the edit reaches the played bank at once,
    // and only the edited slot changes there.
    ASSERT_FALSE (list().hasPendingChords());
    EXPECT_EQ (list().chordBank[(size_t) slot], edited);
    for (int other = 0; other < QNGParameterList::numChordSlots; ++other)
        if (other != slot)
            EXPECT_EQ (list().chordBank[(size_t) other], playedBefore[(size_t) other]) << other;
}

TEST_F (StrumPage, GridClickWritesAStepAndMarksTheSlotUnsaved)
{
    auto* pattern = list().sequencer->getEditedPattern();
    ASSERT_NE (pattern, nullptr);
    pattern->notes.clear();
    pattern->saved = true;
    page->patternChanged();

    driver->move (px (733, 436));
    driver->click (px (733, 436));
    uitest::drain();
    ASSERT_EQ (pattern->notes.size(), 1u);
    EXPECT_EQ (pattern->notes[0].note, QNStrumSEQMap::strumSEQNotes_[7]);
    EXPECT_EQ (pattern->notes[0].begin, 4);
    EXPECT_FALSE (pattern->saved);
    // The readout follows the hovered cell when the grid paints.
    EXPECT_TRUE (uitest::pumpUntil ([this] { return page->getPatternSection().getReadout().getText() == "D.Stroke | Vel: 90"; }));
}

TEST_F (StrumPage, AdsrSwitchSwapsThePairsByClickAndFromElsewhere)
{
    const juce::Point<int> knob { 163, 88 }, text { 164, 121 };
    processor->setParameterFromGUI (QNGRow::sAdsrSwitch, 0.0f, nullptr);
    tick();
    EXPECT_EQ (rowAt (knob), QNGRow::sBodyResponse);
    EXPECT_EQ (rowAt (text), QNGRow::sBodyResponse);

    driver->click (px (211, 375));
    tick();
    EXPECT_GE (list().getParameter (QNGRow::sAdsrSwitch), 0.5f);
    EXPECT_EQ (rowAt (knob), QNGRow::sMuteDepth);
    EXPECT_EQ (rowAt (text), QNGRow::sMuteDepth);

    processor->setParameterFromGUI (QNGRow::sAdsrSwitch, 0.0f, nullptr);
    tick();
    EXPECT_EQ (rowAt (knob), QNGRow::sBodyResponse);
}
