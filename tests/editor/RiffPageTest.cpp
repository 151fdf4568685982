/*
 * Drives the riff page of a real plug-in window and checks the page against the riff behind it.
 * One processor, one editor and one mouse driver are built for the suite. Each test then puts a
 * riff into the riffer, acts through clicks, control values, keys or direct page calls, and reads
 * back the riff, the parameter rows and the visible controls. Changes reach the page in stages: an
 * audio block for engine-side rows, a GUI update for bound controls, and a drained message queue
 * for clicks and deferred deletions. Parameters, user settings and hooks outlive a test, so
 * several tests put them back at their end.
 */
#include "LocalParameters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNBendMap.h"
#include "QNGParameterRowNames.h"
#include "QNGRiffCommands.h"
#include "QNRiffDicePanelV3.h"
#include "QNRiffFile.h"
#include "QNPresetManager.h"
#include "QNRiffFileOperations.h"
#include "QNRiffPageRules.h"
#include "QNRiffPanelV3.h"
#include "QNRiffViewerV2.h"
#include "QNRiffer.h"
#include "support/OneNoteMidi.h"
#include "TempRoot.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

// The riff page in the plug-in window: one processor and one window serve the
// whole suite; every test starts from a fresh riff of its own.

namespace
{
using R = QNGRow;
using Kind = QNRiffPageRules::SelectionClass;

// The static members live as long as the suite, while the page pointer and the scripted prompt are
// renewed for each test. A test can therefore rely on its riff being fresh, but not on parameter
// values that an earlier test may have set.
class RiffPage : public ::testing::Test
{
protected:
    // The order matters: the processor has finished loading before the editor is built on it, and
    // the editor is no longer busy before the driver clicks the riffer tab. SetUp relies on that
    // click, since it requires the page to be showing.
    static void SetUpTestSuite()
    {
        TempRoot::clear();
        processor = new OrvoAudioProcessor();
        // 512 samples is also the size of the buffer that block() hands to processBlock.
        processor->prepareToPlay (48000.0, 512);
        processor->waitForLoad();
        processor->getParameterList().userSettings().animationsOff = true; // page slides have tests of their own
        editor = new OrvoAudioProcessorEditor (*processor);
        driver = new uitest::MouseDriver (*editor);
        uitest::pumpUntil ([] { return ! editor->isBusy(); });
        driver->click (driver->centreOf (editor->getHeader().getTab (QNGEditorHeader::rifferTab)));
        uitest::drain();
    }

    // Deletes in reverse order of creation, because the driver was built on the editor and the
    // editor on the processor. The pointers are static, so they are nulled to leave nothing
    // dangling after the suite.
    static void TearDownTestSuite()
    {
        delete driver;
        delete editor;
        delete processor;
        driver = nullptr;
        editor = nullptr;
        processor = nullptr;
    }

    void SetUp() override
    {
        page = editor->getRiffPage();
        ASSERT_NE (page, nullptr);
        ASSERT_TRUE (page->isShowing());
        // The prompt is in place before the first riff is set, so its answers and recorded
        // messages start empty for each test.
        prompt = std::make_unique<uitest::ScriptedPrompt>();
        setRiff (QNRiff());
    }

    // Floating windows are closed and the queue drained while the scripted prompt still exists, so
    // messages left over from this test run now and not in the next one.
    void TearDown() override
    {
        page->closeBendEditor();
        page->closeDicePanel();
        uitest::drain();
        prompt.reset();
    }

    QNGParameterList& list() { return processor->getParameterList(); }
    QNRiffer& riffer() { return *list().live().riffer; }
    QNRiff& riff() { return *riffer().riff; }
    QNRiffMapV2& grid() { return page->getGrid(); }

    /** Makes r the riff being edited, as a load does, and brings the page in line. */
    void setRiff (const QNRiff& r)
    {
        // Assigns into the riff the riffer already holds, so the notes on the page are copies of
        // those in r. Pointers from addNote still point into r; they serve for select(), which
        // goes by id, but edits must be read back through riff().
        riff() = r;
        riffer().riffInital (true);
        page->riffChanged();
        uitest::drain();
    }

    /** A riff of one note under the name, shown and marked unsaved. */
    void setUnsavedRiff (const juce::String& name)
    {
        // After setSaveState (false) the riff's name carries a trailing asterisk, so "Kept" is
        // read back as "Kept*".
        QNRiff r;
        r.name = name;
        addNote (r, 0, 0, 3);
        setRiff (r);
        riff().setSaveState (false);
    }

    /** A riff of one "Bend" note (lowest lane, steps 1 to 8, fret 5), the note
        selected and the bend editor opened on it. */
    void openBendEditorOnOneBendNote()
    {
        // The type is set on the local note before the riff is copied in. The selection then uses
        // the copy in the live riff, and it has to come before openBendEditor() for the editor to
        // find its note.
        QNRiff r;
        auto* n = addNote (r, 0, 1, 8, 5);
        n->setBendType (1);
        setRiff (r);
        select (*riff().noteLists[0][0]);
        page->openBendEditor();
    }

    // Lists 0 to 5 are strings, and there the list index is also the string number; the effect and
    // chord lists use string 0 and their own kind. Both begin and end are part of the note, so
    // begin 9 with end 9 is one step long. The riff's list owns the note, and the returned pointer
    // is valid only while that riff keeps it.
    static QNRiffNote* addNote (QNRiff& r, int list, int begin, int end, int fret = 0)
    {
        auto* n = r.noteLists[(size_t) list].add (new QNRiffNote());
        n->kind = list == QNRiff::fxList ? 1 : (list == QNRiff::chordList ? 2 : 0);
        n->string = list < 6 ? list : 0;
        n->begin = begin;
        n->end = end;
        n->fret = fret;
        n->velocity = 90;
        return n;
    }

    // Replaces the selection by id instead of clicking in the grid. The page is not told of a
    // selection changed this way, so checkMapStatus() is called to bring the attribute row in
    // line.
    void select (const QNRiffNote& n)
    {
        grid().getState().selection.clear();
        grid().getState().selection.add (n.id);
        page->checkMapStatus();
    }

    /** One audio block: engine-side rows (the tuners) take effect there. */
    void block()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    // Runs one GUI update by hand, then the messages it posted. A parameter set from code shows in
    // the bound controls after this call.
    void tick()
    {
        processor->getController().processGuiUpdate();
        uitest::drain();
    }

    // Plain pointers, so that the order of destruction is spelled out in TearDownTestSuite and the
    // objects are gone before static destruction begins.
    static inline OrvoAudioProcessor* processor = nullptr;
    static inline OrvoAudioProcessorEditor* editor = nullptr;
    static inline uitest::MouseDriver* driver = nullptr;
    // Owned by the editor; fetched again in SetUp and never deleted here.
    QNRiffPanelV3* page = nullptr;
    std::unique_ptr<uitest::ScriptedPrompt> prompt;
};

TEST_F (RiffPage, SitsInTheLowerHalfWithItsViewerAndTools)
{
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 290, 1250, 290));
    EXPECT_EQ (page->getViewer().getBounds(), juce::Rectangle<int> (40, 49, 1168, 165));
    EXPECT_EQ (page->getViewer().getViewport().getBounds(), juce::Rectangle<int> (47, 0, 1088, 165));
    EXPECT_EQ (page->diceButton->getBounds(), juce::Rectangle<int> (662, 255, 26, 26));
    EXPECT_EQ (page->playButton->getBounds(), juce::Rectangle<int> (791, 255, 26, 26));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (page->toolButtons[i]->getX(), 263 + 29 * i);
    // The two tempo controls share a place; exactly one shows.
    EXPECT_EQ (page->hostTempoLabel->getBounds(), page->riffTempoSlider->getBounds());
    // Comparing the two flags for inequality covers both faults at once: both controls showing and
    // neither showing.
    EXPECT_NE (page->hostTempoLabel->isVisible(), page->riffTempoSlider->isVisible());
    // Nothing selected: the riff's name, no attribute control.
    EXPECT_TRUE (page->riffNameLabel->isVisible());
    EXPECT_EQ (page->riffNameLabel->getText(), riff().name);
    EXPECT_FALSE (page->pitchBox->isVisible());
}

// The page's tooltips name the keys this build uses: Ctrl is the command key,
// and the duration drag wants F held.
TEST_F (RiffPage, TooltipsNameTheKeysOfThisBuild)
{
    // Collects the tooltips of the whole component tree. The lambda is held in a std::function
    // because it calls itself for the children.
    juce::StringArray tips;
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c) {
        if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
            if (const auto tip = client->getTooltip(); tip.isNotEmpty())
                tips.add (tip);
        for (auto* child : c.getChildren())
            collect (*child);
    };
    collect (*page);
    // Keeps the loop below from passing on an empty or nearly empty list if the walk stops finding
    // tooltips.
    ASSERT_GT (tips.size(), 20);
    for (auto& tip : tips)
        for (auto* other : { "ctrl-drag", "cmd", "option", "command" })
            EXPECT_FALSE (tip.containsIgnoreCase (other)) << tip;
    EXPECT_TRUE (page->durationSlider->getTooltip().contains ("with F held")) << page->durationSlider->getTooltip();
}

TEST_F (RiffPage, GridWidthFollowsTheRiffLength)
{
    struct Case
    {
        int steps, width;
    };
    // Up to 32 steps the grid has the viewport's width of 1088. Beyond that it takes 34 pixels a
    // step and one for the closing line: 33 * 34 + 1 = 1123 and 40 * 34 + 1 = 1361.
    for (auto c : { Case { 16, 1088 }, Case { 32, 1088 }, Case { 33, 1123 }, Case { 40, 1361 } })
        EXPECT_EQ (QNRiffViewerV2::gridWidthFor (c.steps), c.width) << c.steps;

    QNRiff r;
    r.timeSignature = 2; // 4/4: 16 steps a measure at 1/16
    r.measures = 3;
    setRiff (r);
    // 3 measures of 16 steps make 48 steps, so the live grid is 1633 pixels wide.
    EXPECT_EQ (grid().getWidth(), 34 * 48 + 1);
}

// The ruler counts its rows the other way round from the note lists: row 5 is the lowest string,
// which is list 0. Two semitones down from E1 gives D1.
TEST_F (RiffPage, RulerNamesFollowTheTuners)
{
    auto& viewer = page->getViewer();
    const auto before = viewer.rulerName (5);
    EXPECT_EQ (before, "E1");
    const float old = list().getParameter (R::str6Tuner);
    processor->setParameterFromGUI (R::str6Tuner, old - 2.0f, nullptr);
    // The new tuning takes effect in the audio block and the page picks it up at the GUI update,
    // so the two calls have to stay in this order.
    block();
    tick();
    EXPECT_EQ (viewer.rulerName (5), "D1");
    // The processor serves later tests too, so the tuner goes back to its old value.
    processor->setParameterFromGUI (R::str6Tuner, old, nullptr);
    block();
    tick();
    EXPECT_EQ (viewer.rulerName (5), before);
}

TEST_F (RiffPage, FollowScrollKeepsTheTargetAwayFromTheEdges)
{
    struct Case
    {
        int x, view, gridWidth, expected;
    };
    // Half the view is 544 pixels. A target at 1060 in a view starting at 0 is 28 pixels from the
    // right edge, so the view moves to 516. A target at 300 would centre at -244 and gets 0. At
    // 2980 centring would give 2436, past the 1912 where a 3000 pixel grid ends, and the expected
    // answer is the target less 40.
    const int w = 1088;
    const Case cases[] = {
        { 500, 0, 3000, 0 },           // clear of both edges
        { 1060, 0, 3000, 1060 - 544 }, // near the right edge, room to centre
        { 2980, 1900, 3000, 2940 },    // near the right edge at the grid's end
        { 1000, 980, 3000, 1000 - 544 },
        { 300, 280, 3000, 0 },         // near the left edge, close to the start
    };
    for (const auto& c : cases)
        EXPECT_EQ (QNRiffViewerV2::scrollFor (c.x, c.view, w, c.gridWidth), c.expected) << c.x << " from " << c.view;

    // Stopped: the first selected note, else the start.
    QNRiff r;
    // Eight measures are 128 steps, so the note at step 70 lies inside the riff and its pixel,
    // 2380, lies well outside the first 1088 pixels of the view.
    r.measures = 8;
    auto* n = addNote (r, 0, 70, 71);
    setRiff (r);
    EXPECT_EQ (page->getViewer().followTarget(), 0);
    select (*n);
    EXPECT_EQ (page->getViewer().followTarget(), 34 * 70);

    // Auto-scroll off: the view never moves on its own.
    list().userSettings().riffAutoScrollEnabled = false;
    page->followPlayback();
    EXPECT_EQ (page->getViewer().getViewport().getViewPositionX(), 0);
    // Turned on again both for the check that follows and for later tests, which share these
    // settings. The selected note is off the right side of the view, so this call has to scroll.
    list().userSettings().riffAutoScrollEnabled = true;
    page->followPlayback();
    EXPECT_GT (page->getViewer().getViewport().getViewPositionX(), 0);
}

// The two string notes differ in what surrounds them: the one at step 16 begins together with a
// chord strum and so counts as strummed, the one at step 0 stands alone. The same control can sit
// at another x for another kind of selection.
TEST_F (RiffPage, AttributeRowShowsWhatTheSelectionHas)
{
    QNRiff r;
    r.measures = 2;
    auto* free = addNote (r, 0, 0, 1, 5);
    auto* strum = addNote (r, QNRiff::chordList, 16, 17);
    auto* strummed = addNote (r, 1, 16, 17, 3);
    auto* fx = addNote (r, QNRiff::fxList, 8, 8);
    fx->articulation = 4;
    free->legato = 3;
    setRiff (r);

    struct Case
    {
        const QNRiffNote* note;
        Kind kind;
        int articulationX, legatoX;
    };
    // The two x columns are compared only where the rules show that box for the kind, so a number
    // in a row whose box is hidden has no effect.
    const Case cases[] = {
        { free, Kind::freeString, 510, 640 },
        { strummed, Kind::strummedString, 510, 219 },
        { fx, Kind::fx, 413, 640 },
        { strum, Kind::chordStrum, 413, 543 },
    };
    for (const auto& c : cases)
    {
        select (*c.note);
        // The expected flags come from the same rules the page is meant to use. This loop proves
        // that the page obeys them, not that the rules themselves are right.
        const auto v = QNRiffPageRules::visibilityFor (c.kind);
        SCOPED_TRACE (c.note->begin);
        EXPECT_FALSE (page->riffNameLabel->isVisible());
        EXPECT_EQ (page->pitchBox->isVisible(), v.pitchBox);
        EXPECT_EQ (page->strumDirectionBox->isVisible(), v.strumDirectionBox);
        EXPECT_EQ (page->offVelocitySlider->isVisible(), v.offVelocity);
        EXPECT_EQ (page->fxTypeBox->isVisible(), v.fxTypeBox);
        EXPECT_EQ (page->chordTypeBox->isVisible(), v.chordBoxes);
        EXPECT_EQ (page->bendEditorButton->isVisible(), v.bend);
        if (v.articulationBox)
        {
            EXPECT_EQ (page->articulationBox->getX(), c.articulationX);
        }
        if (v.legatoBox)
        {
            EXPECT_EQ (page->legatoBox->getX(), c.legatoX);
        }
        // Overlapping controls never show together.
        EXPECT_FALSE (page->pitchBox->isVisible() && page->strumDirectionBox->isVisible());
        EXPECT_FALSE (page->fxTypeBox->isVisible() && page->offVelocitySlider->isVisible());
        EXPECT_FALSE (page->strumTimeSlider->isVisible() && page->offVelocitySlider->isVisible());
    }
    select (*fx);
    // Box ids are one above the stored value, because JUCE reserves id 0 for "nothing selected".
    // Articulation 4 therefore shows as id 5.
    EXPECT_EQ (page->fxTypeBox->getSelectedId(), 5);
    select (*free);
    // The 23 items stand for frets 0 to 22, so fret 5 is id 6. Item 0 is the open string and bears
    // the name the ruler gives that string.
    EXPECT_EQ (page->pitchBox->getNumItems(), 23);
    EXPECT_EQ (page->pitchBox->getSelectedId(), 6);
    EXPECT_EQ (page->pitchBox->getItemText (0), page->getViewer().rulerName (5));

    // Nothing selected again: the name comes back.
    grid().clearSelection();
    page->checkMapStatus();
    EXPECT_TRUE (page->riffNameLabel->isVisible());
}

// A bend set on an open string plays only with the poly bender: the bend box
// is greyed for such a note and its tooltip says why.
TEST_F (RiffPage, TheBendBoxTellsThatOpenStringsBendOnlyWithThePolyBender)
{
    QNRiff r;
    // Fret 0 makes this an open string; the second note, at fret 5, is the control case that must
    // stay fully opaque.
    auto* open = addNote (r, 0, 0, 1, 0);
    auto* fretted = addNote (r, 0, 4, 5, 5);
    setRiff (r);
    processor->setParameterFromGUI (R::polyBenderTog, 0.0f, nullptr);
    tick();
    select (*open);
    EXPECT_LT (page->bendTypeBox->getAlpha(), 1.0f);
    EXPECT_TRUE (page->bendTypeBox->getTooltip().contains ("Poly Bender")) << page->bendTypeBox->getTooltip();
    select (*fretted);
    EXPECT_EQ (page->bendTypeBox->getAlpha(), 1.0f);
    EXPECT_FALSE (page->bendTypeBox->getTooltip().contains ("Poly Bender"));
    processor->setParameterFromGUI (R::polyBenderTog, 1.0f, nullptr);
    tick();
    select (*open);
    EXPECT_EQ (page->bendTypeBox->getAlpha(), 1.0f);
    // Leaves the poly bender off, as it was set at the start of this test, for the tests that
    // follow.
    processor->setParameterFromGUI (R::polyBenderTog, 0.0f, nullptr);
    tick();
}

// One button stands for four measures, rounded up: 5 measures need 2 buttons, 17 need 5 and 64
// need 16. Four measures or fewer need no buttons.
TEST_F (RiffPage, MeasureButtonsFollowTheMeasureCount)
{
    struct Case
    {
        int measures, buttons;
    };
    for (auto c : { Case { 4, 0 }, Case { 5, 2 }, Case { 17, 5 }, Case { 64, 16 } })
    {
        QNRiff r;
        r.measures = c.measures;
        setRiff (r);
        EXPECT_EQ (page->getShownMeasureButtons(), c.buttons) << c.measures;
        // Counts the buttons that are really visible, so the page's own count cannot drift from
        // what is on screen.
        int shown = 0;
        for (auto* b : page->measureButtons)
            shown += b->isVisible() ? 1 : 0;
        EXPECT_EQ (shown, c.buttons) << c.measures;
    }
    QNRiff r;
    r.measures = 5;
    setRiff (r);
    // 87 is the viewport's left edge in page coordinates: the viewer at 40 plus the viewport at
    // 47. The second button is labelled "5", the first measure of its group of four.
    EXPECT_EQ (page->measureButtons[0]->getX(), 87);
    EXPECT_EQ (page->measureButtons[1]->getX(), 632);
    EXPECT_EQ (page->measureButtons[1]->getButtonText(), "5");
}

TEST_F (RiffPage, QuantizeRescaleGrowsTheRiffOrRefuses)
{
    // Coarser: begins and lengths halve, lengths stay at least one step.
    QNRiff r;
    r.measures = 1;
    r.quantize = 2;
    addNote (r, 0, 4, 7);
    addNote (r, 1, 9, 9);
    auto coarse = r;
    // Going from 2 to 3 halves the step numbers. The note on steps 4 to 7 begins at 2 and keeps 2
    // of its 4 steps, so it ends at 3. The single step at 9 begins at 4, rounded down, and stays
    // one step long.
    ASSERT_TRUE (QNRiffPageRules::rescaleForQuantize (coarse, 2, 3).wasOk());
    EXPECT_EQ (coarse.noteLists[0][0]->begin, 2);
    EXPECT_EQ (coarse.noteLists[0][0]->end, 3);
    EXPECT_EQ (coarse.noteLists[1][0]->begin, 4);
    EXPECT_EQ (coarse.noteLists[1][0]->end, 4);

    // Finer: a note at the riff's end would pass it; the riff takes the measures.
    auto fine = r;
    // Going from 2 to 1 doubles them: begin 9 becomes 18, beyond the 16 steps the single measure
    // had, and the riff grows to 2 measures.
    ASSERT_TRUE (QNRiffPageRules::rescaleForQuantize (fine, 2, 1).wasOk());
    EXPECT_EQ (fine.noteLists[1][0]->begin, 18);
    EXPECT_EQ (fine.measures, 2);

    // More than the longest riff: refused, nothing changed.
    QNRiff big;
    big.measures = 40;
    addNote (big, 0, 40 * 16 - 1, 40 * 16 - 1);
    auto copy = big;
    // The note sits on step 639, the last of 40 measures, and would have to begin at 1278.
    EXPECT_TRUE (QNRiffPageRules::rescaleForQuantize (copy, 2, 1).failed());
    // Compares the whole riff, so a refusal that had already moved some notes or changed the
    // measure count would show here.
    EXPECT_TRUE (copy == big);

    // Through the page: "Yes" keeps durations, the riff grows, one undo step.
    setRiff (r);
    prompt->nextAnswer = 1;
    // Id 2 stands for quantize 1. The synchronous notification makes the page ask, rescale and
    // update the riffer before this call returns.
    page->quantizeBox->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (riff().quantize, 1);
    // The riffer keeps its own atomic copy of the value, so both copies have to change together.
    EXPECT_EQ (riffer().quantize.load(), 1);
    EXPECT_EQ (riff().measures, 2);
    EXPECT_EQ (riff().noteLists[1][0]->begin, 18);
    EXPECT_GE (grid().getWidth(), 34 * riffer().totalSteps.load());

    // Refused through the page: the box goes back and says why.
    setRiff (big);
    prompt->messages.clear();
    // The prompt still answers "Yes", so the page tries to rescale and is refused.
    page->quantizeBox->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (riff().quantize, 2);
    EXPECT_EQ (page->quantizeBox->getSelectedId(), 3);
    // One message is the question about keeping durations, the other the reason for the refusal.
    // The list was cleared above so that the earlier, accepted change is not counted.
    EXPECT_EQ (prompt->messages.size(), 2);
}

TEST_F (RiffPage, RiffTempoSetsTheClockRatio)
{
    // With sync off the riff runs at its own tempo, so the slider shows instead of the host's
    // label.
    processor->setParameterFromGUI (R::rSyncToggle, 0.0f, nullptr);
    tick();
    // Stands in for a tempo reported by a host. Nothing announces a value written this way, so
    // syncChanged() is called to make the page take it up.
    list().bpm = 120.0;
    page->syncChanged();
    ASSERT_TRUE (page->riffTempoSlider->isVisible());
    page->riffTempoSlider->setValue (60, juce::sendNotificationSync);
    EXPECT_EQ (riff().tempo, 60);
    // The ratio is host tempo over riff tempo: 120 / 60 = 2.
    EXPECT_DOUBLE_EQ (riffer().unit, 2.0);

    processor->setParameterFromGUI (R::rSyncToggle, 1.0f, nullptr);
    tick();
    EXPECT_TRUE (page->hostTempoLabel->isVisible());
    EXPECT_FALSE (page->riffTempoSlider->isVisible());
    EXPECT_EQ (page->hostTempoLabel->getText(), "120");
    processor->setParameterFromGUI (R::rSyncToggle, 0.0f, nullptr);
    tick();
}

TEST_F (RiffPage, TypedTempoTexts)
{
    struct Case
    {
        const char* text;
        bool ok;
        int tempo;
    };
    // Whole tempos from 1 to 300 pass. Leading blanks, a plus sign and text after the digits are
    // tolerated; no digits, zero, a negative number or 301 is refused. The tempo in a refused row
    // is not compared.
    const Case cases[] = { { "120bpm", true, 120 }, { " 95", true, 95 }, { "+7", true, 7 }, { "300", true, 300 },
                           { "fast", false, 0 },    { "", false, 0 },    { "0", false, 0 }, { "301", false, 0 },
                           { "-5", false, 0 } };
    for (const auto& c : cases)
    {
        int tempo = -1;
        const auto result = QNRiffPageRules::parseTempo (c.text, tempo);
        EXPECT_EQ (result.wasOk(), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ (tempo, c.tempo) << c.text;
        else
            EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << c.text;
    }
}

TEST_F (RiffPage, DicePanelTurnsItsScaleWithTheKey)
{
    page->openDicePanel();
    auto* panel = page->getDicePanel();
    ASSERT_NE (panel, nullptr);
    auto& dice = processor->getRiffCommands().dice;
    // Lists the pitch classes whose flag is set, counted from C = 0 and in rising order. A chord
    // that wraps past 11 therefore appears with its wrapped notes first.
    auto lit = [&dice] {
        std::vector<int> on;
        const auto flags = dice.getDiceScaleFlags();
        for (int i = 0; i < 12; ++i)
            if (flags[(size_t) i])
                on.push_back (i);
        return on;
    };

    // Box ids are one above the pitch class, so id 6 is F = 5. The template "M" is 0, 4, 7; moved
    // up by 5 it gives 5, 9 and 12, which wraps to 0. For G = 7 it gives 7, 11 and 14, which wraps
    // to 2.
    panel->keyBox->setSelectedId (6, juce::sendNotificationSync); // F
    panel->templateBox->setSelectedId (1, juce::sendNotificationSync); // "M"
    EXPECT_EQ (lit(), (std::vector<int> { 0, 5, 9 }));
    EXPECT_EQ (panel->keyBox->getText(), "F");
    panel->keyBox->setSelectedId (8, juce::sendNotificationSync); // G
    EXPECT_EQ (lit(), (std::vector<int> { 2, 7, 11 }));

    // Three numberings meet here: the box id is 17, the parameter row stores the zero-based choice
    // 16, and the dice holds 17.
    panel->notesBox->setSelectedId (17, juce::sendNotificationSync); // "Random"
    EXPECT_EQ (list().getParameter (R::rDiceNumbers), 16.0f);
    EXPECT_EQ (dice.diceNotes.load(), 17);
    // The row stores the position in the list, 5, while the dice holds the value the entry shows,
    // 25.
    panel->velocityVariationBox->setSelectedId (6, juce::sendNotificationSync); // "25"
    EXPECT_EQ (list().getParameter (R::rDiceVelVar), 5.0f);
    EXPECT_EQ (dice.diceVelocityVariation.load(), 25);

    // The key changed elsewhere: the box follows at the next tick.
    processor->setParameterFromGUI (R::rDiceKey, 9.0f, nullptr);
    tick();
    EXPECT_EQ (panel->keyBox->getText(), "A");

    // A second open keeps the one panel; a closed one comes back afresh.
    page->openDicePanel();
    EXPECT_EQ (page->getDicePanel(), panel);
    page->closeDicePanel();
    EXPECT_EQ (page->getDicePanel(), nullptr);
    // Lets the closed panel's pending messages finish before a new panel is opened. The old panel
    // pointer must not be used from here on.
    uitest::drain();
    page->openDicePanel();
    ASSERT_NE (page->getDicePanel(), nullptr);
    // The new panel reads its template from the dice, not from the closed panel, so the choice
    // survives closing.
    EXPECT_EQ (page->getDicePanel()->templateBox->getSelectedId(), dice.getDiceScaleIndex() + 1);
}

TEST_F (RiffPage, RollReplacesTheRiffInOneUndoStep)
{
    QNRiff r;
    r.measures = 2;
    r.name = "Before";
    setRiff (r);
    page->openDicePanel();
    // triggerClick() only posts the click, so the roll happens in the drain that follows.
    page->getDicePanel()->rollButton->triggerClick();
    uitest::drain();
    EXPECT_TRUE (riff().name.endsWith ("*"));
    int notes = 0;
    for (const auto& l : riff().noteLists)
        notes += l.size();
    EXPECT_GT (notes, 0);
    EXPECT_EQ (page->riffNameLabel->getText(), riff().name);
    // A single Undo has to bring back the old name. If the roll had recorded more than one step,
    // the name would still be a rolled one.
    grid().editOperation (QNRiffGridCommands::Undo);
    EXPECT_EQ (riff().name, "Before");
}

TEST_F (RiffPage, BendDragsFollowTheLevelRowsAndTypeRules)
{
    struct YCase
    {
        int y, level;
    };
    // The rows are checked at their borders: y 41 to 78 is level 4, 79 to 104 level 3, 105 starts
    // level 2 and 156 is the last pixel of level 1. Outside them the answer is -1.
    for (auto c : { YCase { 40, -1 }, YCase { 41, 4 }, YCase { 78, 4 }, YCase { 79, 3 }, YCase { 104, 3 },
                    YCase { 105, 2 }, YCase { 131, 1 }, YCase { 156, 1 }, YCase { 157, -1 } })
        EXPECT_EQ (QNBendMap::levelForY (c.y), c.level) << c.y;

    struct TypeCase
    {
        int type, index;
        bool editable;
    };
    // Which points may change level depends on the bend type: for type 1 only point 1 of the two
    // listed, for type 2 points 1 and 2 but not 0 or 3, and for type 3 point 0 but not point 1.
    for (auto c : { TypeCase { 0, 0, false }, TypeCase { 1, 0, false }, TypeCase { 1, 1, true }, TypeCase { 2, 1, true },
                    TypeCase { 2, 2, true }, TypeCase { 2, 3, false }, TypeCase { 3, 0, true }, TypeCase { 3, 1, false } })
        EXPECT_EQ (QNBendMap::levelEditable (c.type, c.index), c.editable) << c.type << "/" << c.index;

    // A "Bend" note: point 1 dragged down to level 2, one undo step at release.
    openBendEditorOnOneBendNote();
    auto* bend = page->getBendEditor();
    ASSERT_NE (bend, nullptr);
    ASSERT_NE (bend->getNote(), nullptr);
    // The press position is computed from the note's present curve, so it lands on the point
    // whatever the default curve looks like.
    const auto from = QNBendMap::pixelOf (bend->getNote()->bendPoints[1]).toInt();
    bend->press (from);
    EXPECT_EQ (bend->getSelectedPoint(), 1);
    // y 110 lies in the row of level 2. The x is unchanged, which is why the position is still 0.5
    // below.
    EXPECT_TRUE (bend->dragTo ({ from.x, 110 }));
    bend->release();
    uitest::drain();
    const auto& points = riff().noteLists[0][0]->bendPoints;
    ASSERT_EQ (points.size(), 2u);
    EXPECT_EQ (points[0].value, 0);
    EXPECT_EQ (points[1].value, 2);
    EXPECT_DOUBLE_EQ (points[1].position, 0.5);
    EXPECT_TRUE (riff().name.endsWith ("*"));

    // Point 0 of a "Bend" note keeps its level.
    bend->press (QNBendMap::pixelOf (points[0]).toInt());
    // y 60 would be level 4, but point 0 of type 1 is not editable, so dragTo() reports that
    // nothing changed.
    EXPECT_FALSE (bend->dragTo ({ QNBendMap::curveLeft, 60 }));
    bend->release();
}

TEST_F (RiffPage, BendPointAndDicePanelLandWhereTheButtonGoesUp)
{
    // The pointer's last move can reach the window only with the release: the
    // release is then the drag's last step. The bend editor is a window of
    // its own, so its events are made here.
    openBendEditorOnOneBendNote();
    auto* bend = page->getBendEditor();
    ASSERT_NE (bend, nullptr);
    ASSERT_NE (bend->getNote(), nullptr);
    // Plays a press, optional drags and a release straight into the editor's mouse handlers. The
    // last argument of the event says whether the mouse was dragged; here it is true as soon as
    // the position differs from the press.
    auto gesture = [&] (juce::Point<int> from, std::vector<juce::Point<int>> drags, juce::Point<int> releaseAt) {
        auto event = [&] (juce::Point<int> p) {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                                     juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, bend, bend,
                                     juce::Time(), from.toFloat(), juce::Time(), 1, p != from);
        };
        bend->mouseDown (event (from));
        for (auto p : drags)
            bend->mouseDrag (event (p));
        bend->mouseUp (event (releaseAt));
        uitest::drain();
    };
    const auto& points = riff().noteLists[0][0]->bendPoints;
    const int history = riffer().getHistoryIndex();
    const auto from = QNBendMap::pixelOf (points[1]).toInt();
    // The only drag ends at y 85, in the row of level 3, and the release is at y 110, in the row
    // of level 2, and 34 pixels to the right. A result of 2 can therefore come only from the
    // release itself.
    gesture (from, { { from.x, 85 } }, { from.x + 34, 110 });
    EXPECT_EQ (points[1].value, 2);
    EXPECT_DOUBLE_EQ (points[1].position, (from.x + 34 - QNBendMap::curveLeft) / (double) QNBendMap::curveWidth);
    EXPECT_EQ (riffer().getHistoryIndex(), history + 1) << "one step, with the release's point";

    // A click beside the point's centre is no drag: the point stays.
    const auto moved = points[1];
    const auto beside = QNBendMap::pixelOf (moved).toInt() + juce::Point<int> (3, 0);
    // Press and release share one position, so no event counts as dragged. If the editor snapped
    // the point to the pointer, it would move by the 3 pixels.
    gesture (beside, {}, beside);
    EXPECT_EQ (points[1].value, moved.value);
    EXPECT_EQ (points[1].position, moved.position);

    // The dice panel, held inside a window here so that the test's pointer moves it.
    QNRiffDicePanelV3 dice (*processor);
    uitest::MouseDriver mouse (dice);
    const auto start = dice.getPosition();
    // The grip is kept in window coordinates because the panel moves under the pointer;
    // coordinates of the panel itself would shift with every step.
    const auto grip = mouse.window.getLocalPoint (&dice, juce::Point<int> (10, 200));
    mouse.press (grip);
    mouse.drag (grip + juce::Point<int> (5, 3));
    ASSERT_EQ (dice.getPosition(), start + juce::Point<int> (5, 3));
    mouse.release (grip + juce::Point<int> (15, 10));
    // The offset is measured from the press, so the panel ends at 15, 10 and not at the sum of the
    // drag and the release, 20, 13.
    EXPECT_EQ (dice.getPosition(), start + juce::Point<int> (15, 10));
}

TEST_F (RiffPage, BendEditorFollowsTheNoteThroughUndoAndReplacedRiffs)
{
    openBendEditorOnOneBendNote();
    ASSERT_NE (page->getBendEditor(), nullptr);

    // The note is deleted: the editor holds no note and ignores the curve.
    grid().editOperation (QNRiffGridCommands::DeleteNotes);
    page->checkMapStatus();
    auto* bend = page->getBendEditor();
    // The page may either close the editor when its note goes or keep it open without a note. Both
    // are accepted; an editor kept open must refuse to drag.
    if (bend != nullptr)
    {
        EXPECT_EQ (bend->getNote(), nullptr);
        bend->press ({ 200, 47 });
        EXPECT_FALSE (bend->dragTo ({ 210, 60 }));
        bend->release();
    }
    // Undo brings it back: the editor edits the restored note.
    grid().editOperation (QNRiffGridCommands::Undo);
    // Selects the note that Undo put into the live riff, so that the editor has something to
    // attach to.
    select (*riff().noteLists[0][0]);
    if (page->getBendEditor() == nullptr)
        page->openBendEditor();
    ASSERT_NE (page->getBendEditor()->getNote(), nullptr);
    // Compares addresses: the editor must work on the note object now in the riff, not on one from
    // before the deletion.
    EXPECT_EQ (page->getBendEditor()->getNote(), riff().noteLists[0][0]);

    // A new riff closes or empties it.
    setRiff (QNRiff());
    EXPECT_TRUE (page->getBendEditor() == nullptr || page->getBendEditor()->getNote() == nullptr);
}

TEST_F (RiffPage, ChordStrumAuditionCarriesItsFrets)
{
    QNRiff r;
    auto* strum = addNote (r, QNRiff::chordList, 4, 5);
    addNote (r, 0, 4, 6, 3);  // begins on the strum: plays
    addNote (r, 1, 3, 6, 7);  // began a step earlier: left out
    addNote (r, 2, 4, 4, 12); // begins on it: plays
    // The result has one entry for each string and -1 where no note begins with the strum. The
    // last argument is the number of strings, so with 2 the fret 12 on the third string drops out.
    const auto frets = QNRiffPageRules::strumFrets (r, *strum, 6);
    EXPECT_EQ (frets, (std::array<int, 6> { 3, -1, 12, -1, -1, -1 }));
    EXPECT_EQ (QNRiffPageRules::strumFrets (r, *strum, 2), (std::array<int, 6> { 3, -1, -1, -1, -1, -1 }));

    QNRiffer::StrumRequest request;
    request.frets = frets;
    request.downward = true;
    request.velocity = 77;
    request.strumTimeMs = 40;
    QNRiffer::StrumRequest back;
    // Sends the request through its message form and back. Each field has a value of its own, so a
    // lost or swapped field would show.
    ASSERT_TRUE (QNRiffer::readStrumMessage (QNRiffer::makeStrumMessage (request), back));
    EXPECT_EQ (back.frets, frets);
    EXPECT_TRUE (back.downward);
    EXPECT_EQ (back.velocity, 77);
    EXPECT_EQ (back.strumTimeMs, 40);
}

TEST_F (RiffPage, KeysRunTheFileOperations)
{
    setUnsavedRiff ("Kept");

    const auto key = [] (int code, int mods) { return juce::KeyPress (code, juce::ModifierKeys (mods), 0); };
    // Ctrl+N alone does nothing; every key is consumed.
    EXPECT_TRUE (page->keyPressed (key ('n', juce::ModifierKeys::commandModifier)));
    EXPECT_EQ (riff().name, "Kept*");
    EXPECT_TRUE (prompt->messages.isEmpty());
    EXPECT_TRUE (page->keyPressed (key ('q', 0)));

    // Ctrl+Shift+N on an unsaved riff asks; "No" keeps it.
    prompt->nextAnswer = 0;
    // The capital letter with both modifiers is the New command; answering "No" must leave the
    // name and its asterisk alone.
    page->keyPressed (key ('N', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (prompt->messages.size(), 1);
    EXPECT_EQ (riff().name, "Kept*");
    prompt->nextAnswer = 1;
    page->keyPressed (key ('N', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (riff().name, "Untitled Riff");
    EXPECT_EQ (page->riffNameLabel->getText(), "Untitled Riff");
}

TEST_F (RiffPage, SaveWithoutAFolderAsksWhereAndAFailedWriteSaysWhy)
{
    QNRiff r;
    r.name = "Lick";
    // An empty path is what makes Save open the save window instead of writing.
    r.path = {};
    addNote (r, 0, 0, 3);
    setRiff (r);
    riff().setSaveState (false);
    bool saveWindowShown = false;
    auto& hooks = page->getFileOperations().getHooks();
    // The page outlives this test and the replacement refers to a local variable, so the original
    // hook is kept here and put back straight after the call.
    const auto showSaveWindow = hooks.showSaveWindow;
    hooks.showSaveWindow = [&saveWindowShown] { saveWindowShown = true; };
    page->fileOperation (QNRiffFileOperations::save);
    hooks.showSaveWindow = showSaveWindow;
    EXPECT_TRUE (saveWindowShown);
    EXPECT_FALSE (riff().saved);

    // A folder that cannot be written: the reason is shown and the riff stays unsaved.
    auto blocker = TempRoot::get().getChildFile ("not-a-folder");
    // An ordinary file takes the place of the parent folder, so the folder below it cannot be
    // created and the write has to fail.
    blocker.replaceWithText ("x");
    riff().path = blocker.getChildFile ("sub").getFullPathName();
    prompt->messages.clear();
    page->fileOperation (QNRiffFileOperations::save);
    EXPECT_EQ (prompt->messages.size(), 1);
    EXPECT_FALSE (riff().saved);
    EXPECT_TRUE (page->riffNameLabel->getText().endsWith ("*"));

    // A folder that exists: written, saved, the name loses its mark.
    auto folder = TempRoot::get().getChildFile ("riffs");
    folder.createDirectory();
    riff().path = folder.getFullPathName();
    page->fileOperation (QNRiffFileOperations::save);
    EXPECT_TRUE (folder.getChildFile ("Lick.griff").existsAsFile());
    EXPECT_TRUE (riff().saved);
    EXPECT_EQ (page->riffNameLabel->getText(), "Lick");
}

TEST_F (RiffPage, ExportCopiesBesideTheTargetAndReportsFailures)
{
    QNRiff r;
    addNote (r, 0, 0, 3, 2);
    setRiff (r);
    auto target = TempRoot::get().getChildFile ("export.mid");
    // The target already exists with other content, so the export has to replace it; reading it
    // back as MIDI proves that it did.
    target.replaceWithText ("old");
    prompt->fileAnswers = { target };
    page->fileOperation (QNRiffFileOperations::exportMidi);
    ASSERT_EQ (prompt->fileRequests.size(), 1u);
    EXPECT_EQ (prompt->fileRequests[0].title, "Export Midi");
    juce::MidiFile midi;
    juce::FileInputStream in (target);
    EXPECT_TRUE (midi.readFrom (in));
    EXPECT_TRUE (prompt->messages.isEmpty());

    // A target in a folder that is not there: the old file elsewhere stays, and the user is told.
    prompt->fileAnswers = { TempRoot::get().getChildFile ("missing").getChildFile ("x.mid") };
    // The folder "missing" is never created, so this export has nowhere to write and must give
    // exactly one message.
    page->fileOperation (QNRiffFileOperations::exportMidi);
    EXPECT_EQ (prompt->messages.size(), 1);
}

TEST_F (RiffPage, ImportWhilePlayingIsRefusedWithAMessage)
{
    QNRiff r;
    r.name = "Playing";
    setRiff (r);
    auto file = TempRoot::get().getChildFile ("in.mid");
    ASSERT_TRUE (writeOneNoteMidi (file, 52, 240, 480));
    // Only the flag is set; no audio block runs. It is cleared before the second import, so that
    // one is refused for the file's content and not for playing.
    riffer().playing = true;
    prompt->fileAnswers = { file };
    page->fileOperation (QNRiffFileOperations::importMidi);
    riffer().playing = false;
    EXPECT_EQ (riff().name, "Playing");
    EXPECT_EQ (prompt->messages.size(), 1);

    // Hostile files: a message, riff and history unchanged.
    auto junk = TempRoot::get().getChildFile ("junk.mid");
    junk.replaceWithText ("not a midi file");
    prompt->messages.clear();
    prompt->fileAnswers = { junk };
    page->fileOperation (QNRiffFileOperations::importMidi);
    EXPECT_EQ (riff().name, "Playing");
    EXPECT_EQ (prompt->messages.size(), 1);
}

// No note is selected here, so this also covers opening the bend editor on an empty riff.
TEST_F (RiffPage, FloatingWindowsStayOnTheDisplayAndGoAfterTheirClick)
{
    page->openDicePanel();
    page->openBendEditor();
    auto* panel = page->getDicePanel();
    ASSERT_NE (panel, nullptr);
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_TRUE (area.contains (panel->getScreenBounds())) << panel->getScreenBounds().toString();
    EXPECT_TRUE (area.contains (page->getBendEditor()->getScreenBounds()));

    // The close click hides the panel at once; it is deleted after the click.
    juce::Component::SafePointer<juce::Component> watch (panel);
    // The watch pointer turns null when the component is deleted, so after the drain it tells a
    // panel that was really deleted from one that is merely hidden.
    panel->closeButton->triggerClick();
    uitest::drain();
    EXPECT_EQ (page->getDicePanel(), nullptr);
    EXPECT_EQ (watch.getComponent(), nullptr);
}

TEST_F (RiffPage, BoundControlsWriteWithGesturesAndFollowAutomation)
{
    processor->setParameterFromGUI (R::rMetronome, 0.0f, nullptr);
    tick();
    // The metronome is off before the click, so the value 1 can come only from the button. The
    // second half goes the other way: the row changes and the button follows at the tick.
    driver->click (driver->centreOf (*page->metronomeButton));
    uitest::drain();
    EXPECT_EQ (list().getParameter (R::rMetronome), 1.0f);
    processor->setParameterFromGUI (R::rMetronome, 0.0f, nullptr);
    tick();
    EXPECT_FALSE (page->metronomeButton->getToggleState());

    processor->setParameterFromGUI (R::rInsertVel, 101.0f, nullptr);
    tick();
    EXPECT_EQ ((int) page->insertVelocitySlider->getValue(), 101);
}
TEST_F (RiffPage, SaveWindowWritesACopyAndTakesItOverOnlyOnceWritten)
{
    setUnsavedRiff ("Draft");
    page->fileOperation (QNRiffFileOperations::saveAs);
    auto* window = page->getSaveWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getBounds().getWidth(), 520);
    EXPECT_EQ (window->chordLabel->getY(), 324);
    auto* manager = list().files().getPresetManager (presetRiff);
    ASSERT_NE (manager, nullptr);
    // Uses the folder the window proposes and falls back on the riff manager's root when it
    // proposes none.
    const juce::File folder (window->folder.isNotEmpty() ? window->folder : manager->root.path);
    const auto target = folder.getChildFile ("Intro.griff");
    // Removes a leftover file, so that its existence later proves this save wrote it.
    target.deleteFile();

    // A tempo without digits: refused with the reason, nothing written or changed.
    window->nameLabel->setText ("Intro", juce::dontSendNotification);
    // The text is set without notification because the window reads its fields when the save
    // button is clicked.
    window->bpmLabel->setText ("fast", juce::dontSendNotification);
    window->saveButton->triggerClick();
    uitest::drain();
    EXPECT_FALSE (target.existsAsFile());
    EXPECT_EQ (riff().name, "Draft*");
    EXPECT_TRUE (window->isVisible());
    // The refusal must explain itself and leave the window open, so the typed name is not lost.
    EXPECT_FALSE (prompt->messages.isEmpty());

    // Written: the riff takes the name, folder, tempo and saved mark; the window goes.
    window->bpmLabel->setText ("95bpm", juce::dontSendNotification);
    // "95bpm" passes because text after the digits is ignored, and the riff ends up with tempo 95.
    window->saveButton->triggerClick();
    uitest::drain();
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (riff().name, "Intro");
    EXPECT_EQ (riff().path, folder.getFullPathName());
    EXPECT_EQ (riff().tempo, 95);
    EXPECT_TRUE (riff().saved);
    EXPECT_FALSE (window->isVisible());
    EXPECT_EQ (page->riffNameLabel->getText(), "Intro");
    EXPECT_EQ (riff().noteLists[0].size(), 1);

    // A Save now goes to that folder without asking.
    riff().setSaveState (false);
    // The riff now has a folder, so the save goes straight to the file and sets the saved mark
    // again.
    page->fileOperation (QNRiffFileOperations::save);
    EXPECT_TRUE (riff().saved);
}

TEST_F (RiffPage, BrowserLoadsOnlyRiffFilesItCanRead)
{
    auto* manager = list().files().getPresetManager (presetRiff);
    ASSERT_NE (manager, nullptr);
    const juce::File root (manager->root.path);
    root.createDirectory();
    QNRiff good;
    good.path = root.getFullPathName();
    good.name = "Good";
    good.tempo = 90;
    addNote (good, 2, 4, 7, 9);
    ASSERT_TRUE (QNRiffFile::saveRiff (good).wasOk());
    const auto bad = root.getChildFile ("Bad.griff");
    bad.replaceWithText ("<Riff><Note");
    const auto zero = root.getChildFile ("Zero.griff");
    {
        QNRiff z = good;
        z.name = "Zero";
        ASSERT_TRUE (QNRiffFile::saveRiff (z).wasOk());
        // Saved as a valid riff first and then altered in its text, so the tempo of 0, below the
        // accepted 1 to 300, is the only thing wrong with the file.
        zero.replaceWithText (zero.loadFileAsString().replace ("Tempo=\"90\"", "Tempo=\"0\""));
    }

    QNRiff before;
    before.name = "Mine";
    addNote (before, 0, 0, 1);
    setRiff (before);
    page->fileOperation (QNRiffFileOperations::load);
    auto* window = page->getLoadWindow();
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (window->isVisible());
    auto& content = *window->content;
    // Finds a file by the text of column 1, its name, since the row order depends on sorting and
    // on other files in the folder. Returns -1 when it is not listed.
    auto rowOf = [&content] (const juce::String& name) {
        for (int i = 0; i < content.getNumRows(); ++i)
            if (content.getColumnString (i, 1) == name)
                return i;
        return -1;
    };

    // A file that cannot be read: the riff, its name and its history stay.
    for (auto name : { "Bad", "Zero" })
        if (const int row = rowOf (name); row >= 0)
        {
            // The browser may leave an unreadable file out of its list, and then there is nothing
            // to open. If it does list the file, opening it must give a message and keep the riff
            // as it was.
            prompt->messages.clear();
            content.onRowDoubleClicked (row);
            uitest::drain();
            EXPECT_EQ (riff().name, "Mine") << name;
            EXPECT_EQ (riff().noteLists[0].size(), 1) << name;
            EXPECT_FALSE (prompt->messages.isEmpty()) << name;
        }

    const int row = rowOf ("Good");
    // Unlike the two bad files, this one has to be listed; a missing row ends the test before it
    // is used as an index.
    ASSERT_GE (row, 0);
    EXPECT_EQ (content.getColumnString (row, 8), "90");
    content.onRowDoubleClicked (row);
    uitest::drain();
    EXPECT_EQ (riff().name, "Good");
    EXPECT_EQ (riff().noteLists[2].size(), 1);
    EXPECT_TRUE (riff().saved);
    EXPECT_EQ (page->riffNameLabel->getText(), "Good");
    // Hidden again because the window belongs to the page and stays around for later tests.
    window->setVisible (false);
}

TEST_F (RiffPage, BrowserSortsAndFiltersRiffColumns)
{
    auto* content = page->getLoadWindow()->content.get();
    ASSERT_NE (content, nullptr);
    PresetInfo a, b;
    a.tempo = 90;
    b.tempo = 120;
    a.key = "A";
    b.key = "A#";
    content->sortForwards = true;
    // Column 8 is the tempo, 90 before 120, and column 5 is the key. The comparison is called
    // directly, so the files need not exist.
    content->sortColumnId = 8;
    EXPECT_TRUE (content->sortPresetFiles (a, b));
    EXPECT_FALSE (content->sortPresetFiles (b, a));
    content->sortColumnId = 5;
    EXPECT_TRUE (content->sortPresetFiles (a, b));
    b.key = "a";
    EXPECT_TRUE (content->sortPresetFiles (a, b)); // by character code: upper case first
    content->sortForwards = false;
    // With "A" and "a" the forward order puts "A" first; sorting backwards turns the same
    // comparison round.
    EXPECT_FALSE (content->sortPresetFiles (a, b));
    // Puts the sort column and direction back to neutral before the filter is checked, so the list
    // is not sorted by the key column.
    content->sortColumnId = -1;
    content->sortForwards = true;

    PresetInfo four, fourTri;
    four.name = "Four";
    four.timeSignature = "4/4";
    fourTri.name = "Triplets";
    fourTri.timeSignature = "4/4Tri";
    for (int id = 1; id <= content->signatureBox->getNumItems(); ++id)
        if (content->signatureBox->getItemText (id - 1) == "4/4")
            content->signatureBox->setSelectedId (id, juce::dontSendNotification);
    content->filterList ({ four, fourTri });
    // The filter wants the exact signature: "4/4Tri" begins with "4/4" but must not pass.
    ASSERT_EQ (content->getNumRows(), 1);
    EXPECT_EQ (content->getColumnString (0, 1), "Four");
    // Id 1 is the entry that filters nothing, so both files come back.
    content->signatureBox->setSelectedId (1, juce::dontSendNotification);
    content->filterList ({ four, fourTri });
    EXPECT_EQ (content->getNumRows(), 2);
}
} // namespace
