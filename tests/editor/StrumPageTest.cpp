/*
 * Tests that build a real processor and editor, open the strummer tab, and then compare what a
 * click did to the live settings, the parameters, the widgets and the files on disk. A base
 * fixture owns the window and the mouse driver; three derived fixtures add a scripted prompt and
 * helpers for chords, patterns and preset files. Tests often write the live data directly, so they
 * call refreshMap or patternChanged afterwards to bring the widgets in line before clicking.
 * Parameter changes made through the processor are followed by tick(), which runs the GUI update
 * and empties the message queue. Clicks use fixed editor pixels, so a change of layout moves the
 * targets these tests rely on.
 */
#include "LocalParameters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QGStrumPanelV2.h"
#include "QNAutomationControl.h"
#include "QNParamBool.h"
#include "QNGParameterRowNames.h"
#include "QNStrumChordSection.h"
#include "QNStrumPatternSection.h"
#include "QNPopUpIndexButton.h"
#include "QNRadioButton.h"
#include "QNERiffer.h"
#include "QNRiffPanelV3.h"
#include "QNStrumSEQMap.h"
#include "QNTextSlider.h"
#include "FXClickButton.h"
#include "FXComboBox.h"
#include "FXStateButton.h"
#include "QNMIDIClickButton.h"
#include "QNPopUpClickButtonV1.h"
#include "QNChordMap.h"
#include "engine/QNSharedTables.h"
#include "QNChordFileWindowsV1.h"
#include "QNSEQPatternWindowsV1.h"
#include "engine/QNSequencer.h"
#include "params/QNAppInfo.h"
#include "support/MouseEvents.h"
#include "support/ProcessorTest.h"
#include "TempRoot.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

// The strummer page in the plug-in window, driven with mouse events through
// the window's peer: the chord map and the step grid at their window pixels,
// the ADSR pair swap and the routing of the strum settings.

namespace
{
// Holds the objects in dependency order: the driver works on the editor, the editor on the
// processor, and page is a plain pointer to a component the editor owns. It is valid from the end
// of SetUp until TearDown resets the editor.
class StrumPage : public LoadedProcessorTest
{
protected:
    void SetUp() override
    {
        LoadedProcessorTest::SetUp();
        // Set before the editor is built, so the window is created with the setting already in
        // force.
        list().userSettings().animationsOff = true;
        editor = std::make_unique<OrvoAudioProcessorEditor> (*processor);
        driver = std::make_unique<uitest::MouseDriver> (*editor);
        driver->click (driver->centreOf (editor->getHeader().getTab (QNGEditorHeader::strummerTab)));
        // The cast yields null if the page is missing or of another class. A fatal failure in
        // SetUp makes gtest skip the test body, so the tests use page without checking it again.
        page = dynamic_cast<QGStrumPanelV2*> (editor->getPages().getPage ("strum"));
        ASSERT_NE (page, nullptr);
    }

    void TearDown() override
    {
        // Torn down from user to used: the driver refers to the editor and the editor to the
        // processor. Resetting the processor first would leave the editor with a dangling
        // reference while its destructor runs.
        driver.reset();
        editor.reset();
        processor.reset();
    }

    // Does by hand one round of the GUI update, then handles the messages it posted. A test that
    // sets a parameter and expects a widget to follow has to call this in between.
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
        // getComponentAt takes page coordinates, not the editor pixels that px() takes, and
        // returns the deepest visible component there. If that is not an automation control, or
        // nothing is hit, the result is QNGRow::none, so a wrong point fails the comparison
        // instead of crashing.
        auto* c = dynamic_cast<QNAutomationControl*> (page->getComponentAt (p));
        return c != nullptr ? QNGRows::of (c->paramIndex) : QNGRow::none;
    }

    std::unique_ptr<OrvoAudioProcessorEditor> editor;
    std::unique_ptr<uitest::MouseDriver> driver;
    QGStrumPanelV2* page = nullptr;
};
} // namespace

TEST_F (StrumPage, MapEditsTheEditedBankAndPublishesIt)
{
    // Pins the layout that the pixel positions in these tests depend on: the page starts 290
    // pixels down, so the editor pixel y 319 is y 29 within the page.
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 290, 1250, 290));
    processor->setParameterFromGUI (QNGRow::sChordIndex, 2.0f, nullptr);
    tick();
    const int slot = page->getChordSection().shownSlot();
    // Fatal, because slot is used as an array index below.
    ASSERT_EQ (slot, 2);

    // A known starting fret on string 5 makes the 3 found after the click the result of that
    // click. The bank is written behind the map's back, hence the refresh that follows.
    list().live().editedChordBank[(size_t) slot].frets[5] = 0;
    page->getChordSection().refreshMap();
    // A copy, not a reference: it has to keep the old values for the slot by slot comparison at
    // the end.
    const auto playedBefore = list().live().chordBank;

    driver->move (px (384, 319));
    driver->click (px (384, 319));
    const auto& edited = list().live().editedChordBank[(size_t) slot];
    EXPECT_EQ (edited.frets[5], 3);
    // Processing was never prepared: the edit reaches the played bank at once,
    // and only the edited slot changes there.
    ASSERT_FALSE (list().live().hasPendingChords());
    EXPECT_EQ (list().live().chordBank[(size_t) slot], edited);
    for (int other = 0; other < QNGLiveSettings::numChordSlots; ++other)
        if (other != slot)
        {
            EXPECT_EQ (list().live().chordBank[(size_t) other], playedBefore[(size_t) other]) << other;
        }
}

TEST_F (StrumPage, GridClickWritesAStepAndMarksTheSlotUnsaved)
{
    auto* pattern = list().live().sequencer->getEditedPattern();
    ASSERT_NE (pattern, nullptr);
    // Starts from an empty pattern that counts as saved, so the single note and the cleared flag
    // can both be traced to the click.
    pattern->notes.clear();
    pattern->saved = true;
    page->patternChanged();

    // The pointer is moved before the press so that the cell is hovered as it would be under a
    // real mouse; the readout checked last depends on the hover.
    driver->move (px (733, 436));
    driver->click (px (733, 436));
    uitest::drain();
    ASSERT_EQ (pattern->notes.size(), 1u);
    // The pixel falls on entry 7 of the row table and on a begin of 4. A changed row height or
    // step width would show up here first.
    EXPECT_EQ (pattern->notes[0].note, QNStrumSEQMap::strumSEQNotes_[7]);
    EXPECT_EQ (pattern->notes[0].begin, 4);
    EXPECT_FALSE (pattern->saved);
    // The readout follows the hovered cell when the grid paints.
    EXPECT_TRUE (uitest::pumpUntil ([this] { return page->getPatternSection().getReadout().getText() == "D.Stroke | Vel: 90"; }));
}

// Two controls share one place on the page and the switch decides which one is there. The test
// asks what lies at the same two points before and after the switch, so it checks visibility and
// position together.
TEST_F (StrumPage, AdsrSwitchSwapsThePairsByClickAndFromElsewhere)
{
    // These are page points for rowAt(), while the click below is given in editor pixels through
    // px().
    const juce::Point<int> knob { 163, 88 }, text { 164, 121 };
    processor->setParameterFromGUI (QNGRow::sAdsrSwitch, 0.0f, nullptr);
    tick();
    EXPECT_EQ (rowAt (knob), QNGRow::sBodyResponse);
    EXPECT_EQ (rowAt (text), QNGRow::sBodyResponse);

    driver->click (px (211, 375));
    tick();
    // A switch is stored as a float, so it is read against 0.5 rather than compared with 1.
    EXPECT_GE (list().getParameter (QNGRow::sAdsrSwitch), 0.5f);
    EXPECT_EQ (rowAt (knob), QNGRow::sMuteDepth);
    EXPECT_EQ (rowAt (text), QNGRow::sMuteDepth);

    // Switches back without the mouse, as automation or another page could: the controls must
    // follow the parameter, not just their own click handler.
    processor->setParameterFromGUI (QNGRow::sAdsrSwitch, 0.0f, nullptr);
    tick();
    EXPECT_EQ (rowAt (knob), QNGRow::sBodyResponse);
}

//==============================================================================
// The chord section.

namespace
{
class StrumChords : public StrumPage
{
protected:
    QNStrumChordSection& chords() { return page->getChordSection(); }
    // As a fixture member it is built before SetUp and destroyed after TearDown, so it is in place
    // for the whole life of the editor whose menus and questions it answers.
    uitest::ScriptedPrompt prompt;
};
} // namespace

TEST_F (StrumChords, SlotClickSelectsTheSlotAndShowsItsChord)
{
    auto& chord = list().live().editedChordBank[2];
    // One fret per string, starting at string 0. The -1 stands for a string that is not played,
    // which is why mark 0 is expected to be hidden while the open string 1 has a visible mark.
    const int frets[] = { -1, 0, 2, 2, 1, 0 };
    std::copy (std::begin (frets), std::end (frets), std::begin (chord.frets));
    driver->click (px (322, 433));
    EXPECT_EQ ((int) list().getParameter (QNGRow::sChordIndex), 2);
    EXPECT_EQ (chords().shownSlot(), 2);

    const auto& map = chords().getMap();
    EXPECT_FALSE (map.getStringMark (0).visible);
    EXPECT_TRUE (map.getStringMark (1).visible);
    EXPECT_EQ (map.getStringMark (1).x, 12);
    // String 2 is at fret 2, so its mark is at 2 * 20 + 2 + 12 = 54: 20 pixels a fret, and 2 more
    // than the open position at 12 would suggest.
    EXPECT_EQ (map.getStringMark (2).x, 2 * 20 + 2 + 12);
    // String 0 lies at the bottom.
    EXPECT_EQ (map.getStringMark (5).y, 13 - 3);

    // Slots count from 0 but the tips count chords from 1, and the notes rise a semitone a slot
    // from C1. Slot 12 is therefore an octave up at C2, and slot 23 is 11 semitones above that, at
    // B2.
    const struct { int slot; const char* tip; } tips[] = {
        { 0, "Switch to Chord 1(Strum Mode Note C1)" },
        { 12, "Switch to Chord 13(Strum Mode Note C2)" },
        { 23, "Switch to Chord 24(Strum Mode Note B2)" },
    };
    for (auto t : tips)
        EXPECT_EQ (chords().getSlotButton (t.slot).getTooltip(), t.tip);
}

TEST_F (StrumChords, MapEditReachesTheSlotsPickersAndKeepsTheVoicing)
{
    processor->setParameterFromGUI (QNGRow::sChordIndex, 2.0f, nullptr);
    tick();
    list().live().editedChordBank[2].frets[5] = 0;
    chords().refreshMap();

    driver->move (px (384, 319));
    driver->click (px (384, 319));
    uitest::drain();

    // Taken as a copy after the messages are drained, so that the pickers, the parameter and the
    // played bank are all compared with one fixed state.
    const auto edited = list().live().editedChordBank[2];
    EXPECT_EQ (edited.frets[5], 3);
    // indexOf gives -1 for a name that is not in the table, and the picker is expected to hold
    // that same -1 when the edited frets have no known root or type.
    EXPECT_EQ (chords().getRootPicker (2).index, NOTE_NAMES().indexOf (edited.root));
    EXPECT_EQ (chords().getTypePicker (2).index, CHORD_TYPE_NAMES().indexOf (edited.type));
    EXPECT_EQ (chords().getPositionPicker (2).index, edited.position);
    // The parameter is compared only when the root is in the table, as -1 is no note. Slot 2
    // belongs to sChordRoot3 because the parameter names count from 1.
    if (const int root = NOTE_NAMES().indexOf (edited.root); root >= 0)
    {
        EXPECT_EQ ((int) list().getParameter (QNGRow::sChordRoot3), root);
    }
    EXPECT_FALSE (list().live().chordFile.saved);
    EXPECT_EQ (list().live().chordBank[2], edited);
}

TEST_F (StrumChords, RootChoiceLeavesTheUsersVoicingButADismissedMenuDoesNot)
{
    // Answer 0 is a dismissed menu: position 3 and root 0 stay. Menu answers count from 1 and
    // roots from 0, so answer 6 picks root 5, and the position falls back to 0 because the old
    // voicing belonged to the old root.
    const struct { int answer; int position; int root; } cases[] = { { 0, 3, 0 }, { 6, 0, 5 } };
    for (auto c : cases)
    {
        // Puts the root back to 0 for both cases, so the second does not depend on what the first
        // left behind.
        processor->setParameterFromGUI (QNGRow::sChordRoot3, 0.0f, nullptr);
        tick();
        auto& position = chords().getPositionPicker (2);
        position.index = 3;
        prompt.nextAnswer = c.answer;
        driver->click (px (355, 433));
        uitest::drain();
        EXPECT_EQ (position.index, c.position) << c.answer;
        EXPECT_EQ ((int) list().getParameter (QNGRow::sChordRoot3), c.root) << c.answer;
    }
}

TEST_F (StrumChords, DetectModeHidesTheSlotsAndLeavingItShowsThePageOfTheRow)
{
    // Fixes the starting mode, since the click below is expected to turn detect mode on.
    processor->setParameterFromGUI (QNGRow::sChordMode, 0.0f, nullptr);
    tick();
    EXPECT_TRUE (chords().getSlotButton (0).isVisible());
    EXPECT_FALSE (chords().getDetectPanel().isVisible());

    driver->click (px (325, 560));
    EXPECT_GE (list().getParameter (QNGRow::sChordMode), 0.5f);
    EXPECT_FALSE (chords().getSlotButton (0).isVisible());
    EXPECT_FALSE (chords().getTransposeBox().isVisible());
    EXPECT_TRUE (chords().getDetectPanel().isVisible());
    EXPECT_FALSE (chords().getMap().isEnabled());

    // The second page, chosen from elsewhere, is the one shown when select mode returns.
    processor->setParameterFromGUI (QNGRow::sChordPage, 1.0f, nullptr);
    // The page was changed while the slots were hidden, so nothing visible could follow it then.
    // Returning to select mode has to read the page parameter again: slot 0 is on the first page
    // and slot 12 on the second.
    processor->setParameterFromGUI (QNGRow::sChordMode, 0.0f, nullptr);
    tick();
    EXPECT_FALSE (chords().getSlotButton (0).isVisible());
    EXPECT_TRUE (chords().getSlotButton (12).isVisible());
    EXPECT_TRUE (chords().getMap().isEnabled());
}

TEST_F (StrumChords, MapPageButtonsScrollTheMap)
{
    // The same button is pressed twice on purpose. The view must end at 200 with that button still
    // on, and a single press of the other one must bring it back to 0.
    driver->click (px (514, 389));
    driver->click (px (514, 389));
    EXPECT_EQ (chords().getViewport().getViewPositionX(), 200);
    EXPECT_TRUE (chords().getMapPageButton (1).getToggleState());
    EXPECT_FALSE (chords().getMapPageButton (0).getToggleState());
    driver->click (px (414, 389));
    EXPECT_EQ (chords().getViewport().getViewPositionX(), 0);
    EXPECT_FALSE (chords().getMapPageButton (1).getToggleState());
}

//==============================================================================
// The pattern section.

namespace
{
class StrumPatterns : public StrumPage
{
protected:
    QNStrumPatternSection& patterns() { return page->getPatternSection(); }
    // Builds a pattern whose notes all use the first row of the table at velocity 90. Note i is
    // placed at step i, so 3 notes fill steps 0 to 2. Fields that are not set here, such as bpm,
    // keep the defaults of QNSEQPattern, so tests that depend on them set them afterwards.
    static QNSEQPattern makePattern (const char* name, bool saved, int notes)
    {
        QNSEQPattern p;
        p.name = name;
        p.saved = saved;
        for (int i = 0; i < notes; ++i)
            p.notes.push_back ({ QNStrumSEQMap::strumSEQNotes_[0], 90, i, i });
        return p;
    }
    uitest::ScriptedPrompt prompt;
};
} // namespace

TEST_F (StrumPatterns, SlotClickShowsTheSlotsNameAndGrid)
{
    list().live().patterns[3] = makePattern ("Funk", false, 0);
    // Both values are table indices, not musical numbers: signature 2 reads "4/4" and quantize 2
    // reads "1/16" in the label below.
    list().live().patterns[3].timeSignature = 2;
    list().live().patterns[3].quantize = 2;
    list().live().patterns[3].bpm = 120;
    driver->click (px (1207, 351));
    EXPECT_EQ ((int) list().getParameter (QNGRow::sPatternIndex), 3);
    EXPECT_EQ (patterns().getLabel (0).getText(), "SEQ#4");
    // The star in front of the name marks unsaved changes; it must go once saved is true and the
    // page is told.
    EXPECT_EQ (patterns().getLabel (2).getText(), "*Funk");
    EXPECT_EQ (patterns().getLabel (3).getText(), "4/4 | 1/16 | 120");

    list().live().patterns[3].saved = true;
    page->patternChanged();
    EXPECT_EQ (patterns().getLabel (2).getText(), "Funk");
}

TEST_F (StrumPatterns, CopyTakesTheWholeSlotAndADismissedMenuNothing)
{
    list().live().patterns[4] = makePattern ("Saved", true, 3);
    // This pointer is kept across the copy, so the test also requires that the copied contents
    // land in the same pattern object.
    auto* edited = list().live().sequencer->getEditedPattern();
    ASSERT_NE (edited, nullptr);
    *edited = makePattern ("Mine", false, 1);

    prompt.nextAnswer = 0;
    driver->click (px (1104, 560));
    EXPECT_EQ (edited->name, "Mine");

    // Menu answers count from 1, with 0 kept for a dismissed menu, so 5 picks the pattern at index
    // 4.
    prompt.nextAnswer = 5;
    driver->click (px (1104, 560));
    EXPECT_EQ (edited->name, "Saved");
    EXPECT_EQ (edited->notes, list().live().patterns[4].notes);
    EXPECT_EQ (patterns().getLabel (2).getText(), "Saved");
}

TEST_F (StrumPatterns, ClearMarksTheSlotUnsavedOnlyWhenItHadNotes)
{
    auto* edited = list().live().sequencer->getEditedPattern();
    ASSERT_NE (edited, nullptr);
    // Clearing an empty pattern changes nothing, so it must stay saved and show "P". With 2 notes
    // the same click must empty it, drop the saved flag and show "*P".
    for (int notes : { 0, 2 })
    {
        *edited = makePattern ("P", true, notes);
        page->patternChanged();
        driver->click (px (1068, 560));
        uitest::drain();
        EXPECT_TRUE (edited->notes.empty());
        EXPECT_EQ (edited->saved, notes == 0) << notes;
        EXPECT_EQ (patterns().getLabel (2).getText(), notes == 0 ? "P" : "*P") << notes;
    }
}

TEST_F (StrumPatterns, PlayStrumAndSyncDecideWhatCanBeUsed)
{
    // The play row stores whether the sequencer runs: the audio side sets it.
    const auto playing = [this] (bool on) {
        auto* toggle = dynamic_cast<QNParamBool*> (list().getParam (QNGRow::sSeqPlayTog));
        ASSERT_NE (toggle, nullptr);
        // Writes the value straight into the parameter object and then announces it, instead of
        // going through setParameterFromGUI, which is the path for a change made by the user.
        toggle->value = on;
        list().triggerControlUpdates (QNGRow::sSeqPlayTog, nullptr);
        tick();
    };
    playing (true);
    EXPECT_FALSE (patterns().getCopyButton().isEnabled());
    EXPECT_FALSE (patterns().getClearButton().isEnabled());
    playing (false);
    EXPECT_TRUE (patterns().getCopyButton().isEnabled());

    // The row keys follow the strum toggle, and both states are set explicitly so the result does
    // not depend on the default.
    for (float strum : { 0.0f, 1.0f })
    {
        processor->setParameterFromGUI (QNGRow::sStrumToggle, strum, nullptr);
        tick();
        for (int r = 0; r < QNStrumSEQMap::numRows; ++r)
            EXPECT_EQ (patterns().getRowKey (r).isEnabled(), strum > 0.5f) << r;
    }

    // Begins with sync on, where the pattern's own tempo is out of use. The click turns sync off,
    // which frees the tempo slider, leaves the time signature box disabled and gives the info
    // label its own-tempo colour.
    processor->setParameterFromGUI (QNGRow::sSeqSyncTog, 1.0f, nullptr);
    tick();
    EXPECT_FALSE (patterns().getTempoSlider().active);
    driver->click (px (864, 560));
    EXPECT_LT (list().getParameter (QNGRow::sSeqSyncTog), 0.5f);
    EXPECT_TRUE (patterns().getTempoSlider().active);
    EXPECT_FALSE (patterns().getTimeSignatureBox().isEnabled());
    EXPECT_EQ (patterns().getLabel (3).findColour (juce::Label::textColourId), juce::Colour (QNStrumPatternSection::ownTempoColour));
}

TEST_F (StrumPatterns, TempoTravelsWithThePatternAndMarksItUnsaved)
{
    processor->setParameterFromGUI (QNGRow::sSeqSyncTog, 0.0f, nullptr);
    tick();
    auto* edited = list().live().sequencer->getEditedPattern();
    ASSERT_NE (edited, nullptr);
    *edited = makePattern ("T", true, 1);
    edited->bpm = 120;
    page->patternChanged();
    // Kept to show that the tempo edit leaves the sequencer's clock alone; the exact comparison of
    // doubles is right because the value must not be written at all.
    const double unitBefore = list().live().sequencer->unit;

    // Synchronous notification runs the slider's listeners before the call returns, so the checks
    // need no tick. The pattern stores whole BPM: 95.4 becomes 95.
    patterns().getTempoSlider().setValue (95.4, juce::sendNotificationSync);
    EXPECT_EQ (edited->bpm, 95);
    EXPECT_FALSE (edited->saved);
    EXPECT_EQ (patterns().getLabel (2).getText(), "*T");
    // The page writes no clock field: the audio side takes the tempo from the pattern.
    EXPECT_EQ (list().live().sequencer->unit, unitBefore);

    // A drag sets the tempo one BPM a pixel.
    auto& tempo = patterns().getTempoSlider();
    const auto press = mouseEventAt (tempo, { 10, 10 });
    tempo.mouseDown (press);
    // Moves from y 10 to y 3. Up is faster, so 7 pixels add 7 BPM to the 95 set above and give the
    // 102 expected after the release.
    tempo.mouseDrag (mouseEventAt (tempo, { 10, 10 }, juce::ModifierKeys::leftButtonModifier, true)
                         .withNewPosition (juce::Point<float> (10.0f, 3.0f)));
    tempo.mouseUp (press);
    EXPECT_EQ (edited->bpm, 102);

    // The velocity for new notes is kept in the view state, not in the pattern.
    patterns().getVelocitySlider().setValue (64.0, juce::sendNotificationSync);
    EXPECT_EQ (list().viewState().strumNoteVelocity, 64);
}

TEST_F (StrumPatterns, ToRiffCarriesTheTimingIntoTheRiffAndShowsTheRiffPage)
{
    auto& riffer = *list().live().riffer;
    auto& riff = *riffer.riff;
    // Deliberately different from the expected result, so the 1 found afterwards proves that the
    // import set the length.
    riff.measures = 3;
    list().live().sequencer->applyGrid (1, 3); // "3/4", "1/8"
    processor->setParameterFromGUI (QNGRow::sSeqSwing, 37.0f, nullptr);
    processor->setParameterFromGUI (QNGRow::mCapo, 0.0f, nullptr);
    // The fraction tells cutting from rounding: the riff must get 97, where rounding would give
    // 98.
    list().bpm = 97.6;
    auto* edited = list().live().sequencer->getEditedPattern();
    ASSERT_NE (edited, nullptr);
    *edited = makePattern ("R", true, 3);

    driver->click (px (900, 560));
    uitest::drain();
    ASSERT_TRUE (prompt.messages.isEmpty()) << prompt.messages.joinIntoString ("\n");
    // The timing is held twice, in the riff and in atomics on the riffer, and the two must agree
    // after the import.
    EXPECT_EQ (riff.quantize, 3);
    EXPECT_EQ (riffer.quantize.load(), 3);
    EXPECT_EQ (riff.timeSignature, 1);
    EXPECT_EQ (riffer.timeSignature.load(), 1);
    EXPECT_EQ (riff.tempo, 97);
    // In 3/4 with steps of 1/8 a measure has 6 steps, and the three notes on steps 0 to 2 fit into
    // one.
    EXPECT_EQ (riff.measures, 1);
    EXPECT_EQ (riffer.swing.load(), 37);
    EXPECT_EQ ((int) list().getParameter (QNGRow::rSwing), 37);
    int notes = 0;
    // Summed over the lanes because the test does not fix which string the imported notes land on.
    for (const auto& lane : riff.noteLists)
        notes += lane.size();
    EXPECT_GT (notes, 0);
    // The import starts a new history with the pattern's riff.
    EXPECT_EQ (riffer.getHistorySize(), 1);

    EXPECT_EQ (editor->getPages().getCurrentName(), "riff");
    EXPECT_TRUE (editor->getHeader().getTab (QNGEditorHeader::rifferTab).getToggleState());
    auto* riffPage = editor->getRiffPage();
    ASSERT_NE (riffPage, nullptr);
    EXPECT_TRUE (riffPage->isVisible());
}

TEST_F (StrumPatterns, ToRiffThatCannotWriteItsFileSaysWhyAndKeepsTheRiff)
{
    auto& riff = *list().live().riffer->riff;
    // Recorded before the click, so the failed export can be shown to leave the riff's timing as
    // it was; the size of lane 5 stands in for its notes.
    const int quantize = riff.quantize, signature = riff.timeSignature, tempo = riff.tempo;
    const auto notesBefore = riff.noteLists[5].size();
    list().live().sequencer->applyGrid (1, 3);
    auto* edited = list().live().sequencer->getEditedPattern();
    ASSERT_NE (edited, nullptr);
    *edited = makePattern ("R", true, 3);
    // A file where the export folder belongs: the pattern cannot be written.
    const auto folder = juce::File (list().live().sequencer->appInfo->getQNPath()).getChildFile ("Temp Mid Strum");
    // Clears whatever an earlier export left there, folder or file, before the blocking file is
    // put in its place. The parent must exist or that file could not be written.
    folder.deleteRecursively();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("x"));

    driver->click (px (900, 560));
    uitest::drain();
    ASSERT_EQ (prompt.messages.size(), 1);
    EXPECT_TRUE (prompt.messages[0].contains ("MIDI file")) << prompt.messages[0];
    EXPECT_EQ (riff.quantize, quantize);
    EXPECT_EQ (riff.timeSignature, signature);
    EXPECT_EQ (riff.tempo, tempo);
    EXPECT_EQ (riff.noteLists[5].size(), notesBefore);
    EXPECT_EQ (editor->getPages().getCurrentName(), "strum");
    // Takes the blocking file away again so that a later export can create its folder.
    folder.deleteFile();
}

//==============================================================================
// The chord bank and pattern files, through the page's windows.

namespace
{
// Adds access to the preset folders that the save and load windows use, so a test can prepare a
// folder or inspect a file on disk itself.
class StrumFiles : public StrumPage
{
protected:
    juce::File rootOf (PresetType kind) { return juce::File (list().files().getPresetManager (kind)->root.path); }
    /** The row of the shown list that names name, or -1. */
    static int rowNamed (PresetContent& content, const juce::String& name)
    {
        // Compares the name in column 1 and returns the first match. Callers assert that the
        // result is not negative before they use it as a row.
        for (int row = 0; row < content.getNumRows(); ++row)
            if (content.getColumnString (row, 1) == name)
                return row;
        return -1;
    }
    /** Saves through the dialog under name where nothing can be written: the
        user is told why. */
    template <typename Dialog>
    void saveRefused (Dialog& dialog, const juce::String& name)
    {
        // A template because the chord and pattern dialogs are separate types that share the
        // nameLabel and saveButton members. Messages are cleared first, so the one found
        // afterwards belongs to this save.
        dialog.nameLabel->setText (name, juce::dontSendNotification);
        prompt.messages.clear();
        dialog.buttonClicked (dialog.saveButton.get());
        uitest::drain();
        EXPECT_FALSE (prompt.messages.isEmpty());
    }
    uitest::ScriptedPrompt prompt;
};
} // namespace

TEST_F (StrumFiles, ChordBankSavesAndLoadsBackThroughTheWindows)
{
    rootOf (presetChordBank).createDirectory();
    list().live().chordFile.saved = false;
    driver->click (px (532, 560));
    auto* dialog = page->getChordSaveWindow();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_TRUE (dialog->isCurrentlyModal());
    dialog->nameLabel->setText ("Bank1", juce::dontSendNotification);
    // Combo box ids count from 1 here, so id 3 is the key at index 2, D. The same 2 comes back as
    // the transpose value once the file is loaded.
    dialog->keyBox->setSelectedId (3, juce::dontSendNotification);
    dialog->categoryBox->setSelectedItemIndex (CATEGORIES()[3] == "Jazz" ? 3 : 0, juce::dontSendNotification);
    // A copy of the bank as it goes into the file. It is the reference for the checks after
    // saving, after loading and after the transpose has arrived.
    const auto savedBank = list().live().editedChordBank;
    dialog->buttonClicked (dialog->saveButton.get());
    uitest::drain();

    const auto file = rootOf (presetChordBank).getChildFile ("Bank1.chords");
    ASSERT_TRUE (file.existsAsFile()) << prompt.messages.joinIntoString ("\n");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_TRUE (text.contains ("Key=\"D\""));
    EXPECT_EQ (list().live().chordFile.name, "Bank1");
    EXPECT_TRUE (list().live().chordFile.saved);
    // The key is the file's: the bank that plays does not move.
    uitest::drain();
    // The file says D, yet the live transpose and key must stay 0 after a save; they change when
    // the file is loaded.
    EXPECT_EQ ((int) list().getParameter (QNGRow::sTranspose), 0);
    EXPECT_EQ (list().live().chordFile.key, 0);
    for (size_t s = 0; s < savedBank.size(); ++s)
        EXPECT_TRUE (list().live().editedChordBank[s] == savedBank[s]) << s;

    // An edit, then the load asks first: "No" opens nothing, "Yes" the browser.
    list().live().editedChordBank[2].frets[5] = 7;
    list().live().chordFile.saved = false;
    prompt.nextAnswer = 0;
    driver->click (px (496, 560));
    auto* browser = page->getChordLoadWindow();
    // The window object exists even after "No", so the test looks at its visibility rather than
    // for a null pointer.
    ASSERT_NE (browser, nullptr);
    EXPECT_FALSE (browser->isVisible());
    ASSERT_TRUE (prompt.messages.contains ("You have unsaved chords. Do you want to proceed?"));
    prompt.nextAnswer = 1;
    driver->click (px (496, 560));
    EXPECT_TRUE (browser->isVisible());
    EXPECT_TRUE (browser->isAlwaysOnTop());

    auto& content = *browser->content;
    const int row = rowNamed (content, "Bank1");
    ASSERT_GE (row, 0);
    content.onRowDoubleClicked (row);
    uitest::drain();
    EXPECT_TRUE (list().live().chordFile.saved);
    // The bank plays as it did when it was saved; the box names the file's key.
    for (size_t s = 0; s < savedBank.size(); ++s)
        EXPECT_TRUE (list().live().editedChordBank[s] == savedBank[s]) << s;
    // The key reaches the transpose parameter through later messages, hence the polling. The bank
    // is then compared once more, because the arriving transpose must not shift the frets that
    // were loaded.
    EXPECT_TRUE (uitest::pumpUntil ([this] { return (int) list().getParameter (QNGRow::sTranspose) == 2; }));
    for (size_t s = 0; s < savedBank.size(); ++s)
        EXPECT_TRUE (list().live().editedChordBank[s] == savedBank[s]) << s;
}

TEST_F (StrumFiles, PatternSaveRefusesATempoItCannotReadBack)
{
    rootOf (presetPattern).createDirectory();
    // With sync off the pattern's own tempo is the one in use, and the dialog is expected to offer
    // it as 100.
    processor->setParameterFromGUI (QNGRow::sSeqSyncTog, 0.0f, nullptr);
    tick();
    auto& slot = list().live().patterns[0];
    slot.name = "Before";
    slot.saved = false;
    slot.bpm = 100;
    page->patternChanged();

    driver->click (px (720, 560));
    auto* dialog = page->getPatternSaveWindow();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->tempoLabel->getText(), "100");
    dialog->nameLabel->setText ("Groove", juce::dontSendNotification);

    const auto file = rootOf (presetPattern).getChildFile ("Groove.strumseq");
    // Text without a number, a value too low and one too high. In all three cases there must be no
    // file, one message about the tempo, and a slot that keeps its name and unsaved state.
    for (const char* bad : { "abc", "0", "1000" })
    {
        prompt.messages.clear();
        dialog->tempoLabel->setText (bad, juce::dontSendNotification);
        dialog->buttonClicked (dialog->saveButton.get());
        EXPECT_FALSE (file.exists()) << bad;
        EXPECT_EQ (slot.name, "Before") << bad;
        EXPECT_FALSE (slot.saved) << bad;
        ASSERT_EQ (prompt.messages.size(), 1) << bad;
        EXPECT_TRUE (prompt.messages[0].contains ("tempo")) << prompt.messages[0];
    }

    // Leading digits are enough: "95abc" is taken as 95, and that number goes to both the file and
    // the slot.
    dialog->tempoLabel->setText ("95abc", juce::dontSendNotification);
    dialog->buttonClicked (dialog->saveButton.get());
    uitest::drain();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));
    EXPECT_EQ (slot.name, "Groove");
    EXPECT_EQ (slot.bpm, 95);
    EXPECT_TRUE (slot.saved);
    EXPECT_EQ (page->getPatternSection().getLabel (2).getText(), "Groove");

    // Load it back over an unsaved slot, after the question.
    slot.bpm = 140;
    slot.saved = false;
    prompt.nextAnswer = 1;
    driver->click (px (684, 560));
    auto* browser = page->getPatternLoadWindow();
    ASSERT_NE (browser, nullptr);
    ASSERT_TRUE (browser->isVisible());
    const int row = rowNamed (*browser->content, "Groove");
    ASSERT_GE (row, 0);
    browser->content->onRowDoubleClicked (row);
    uitest::drain();
    EXPECT_EQ (slot.bpm, 95);
    EXPECT_TRUE (slot.saved);
}

TEST_F (StrumFiles, SaveThatCannotBeWrittenSaysWhyAndKeepsTheRecords)
{
    // A folder where each file would go: the write fails whoever runs the test.
    rootOf (presetChordBank).getChildFile ("Bank1.chords").createDirectory();
    rootOf (presetPattern).getChildFile ("Groove.strumseq").createDirectory();
    prompt.nextAnswer = 1; // an overwrite question, if one comes, says yes

    list().live().chordFile.name = "Before";
    list().live().chordFile.saved = false;
    driver->click (px (532, 560));
    auto* chordDialog = page->getChordSaveWindow();
    ASSERT_NE (chordDialog, nullptr);
    saveRefused (*chordDialog, "Bank1");
    EXPECT_EQ (list().live().chordFile.name, "Before");
    EXPECT_FALSE (list().live().chordFile.saved);
    EXPECT_TRUE (rootOf (presetChordBank).getChildFile ("Bank1.chords").isDirectory());
    // The dialog stays for another name; closed, it ends with nothing saved.
    ASSERT_TRUE (chordDialog->isCurrentlyModal());
    // Ends the modal state by hand, as closing the dialog would. The pattern dialog opened next
    // would otherwise come up behind one that is still modal.
    chordDialog->exitModalState (0);
    uitest::drain();
    EXPECT_EQ (list().live().chordFile.name, "Before");

    auto& slot = list().live().patterns[0];
    slot.name = "Before";
    slot.saved = false;
    page->patternChanged();
    // triggerClick posts a message instead of running the handler at once, so the queue must be
    // drained before the dialog can be expected.
    page->getPatternSection().getSaveButton().triggerClick();
    uitest::drain();
    auto* patternDialog = page->getPatternSaveWindow();
    ASSERT_NE (patternDialog, nullptr);
    saveRefused (*patternDialog, "Groove");
    EXPECT_EQ (slot.name, "Before");
    EXPECT_FALSE (slot.saved);
    EXPECT_EQ (page->getPatternSection().getLabel (2).getText(), "*Before");
    EXPECT_TRUE (rootOf (presetPattern).getChildFile ("Groove.strumseq").isDirectory());
}

TEST_F (StrumPatterns, HostTempoReachesTheTempoWhileItSyncs)
{
    processor->setParameterFromGUI (QNGRow::sSeqSyncTog, 1.0f, nullptr);
    tick();
    list().bpm = 97.6;
    // Setting the tempo alone notifies nobody. The flag tells the controller to pass it on at the
    // next GUI update, which tick() runs; the slider then shows whole BPM, 97 for 97.6.
    processor->getController().raiseUpdateFlag (QNPluginController::flagTempo);
    tick();
    EXPECT_EQ (patterns().getTempoSlider().getValue(), 97.0);
}
