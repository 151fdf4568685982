// The riff note grid, in process: mouse and key sequences against the riff
// they leave, the selection and the undo steps; drawing through the recording
// canvas; auditions; MIDI file drops.

#include <gtest/gtest.h>

#include "support/RecordingCanvas.h"
#include "support/RiffGridRig.h"
#include "UiTestSupport.h"

#include "QNRiffGridPainter.h"
#include "QNRiffGridTools.h"
#include "engine/QNDiceGenerator.h"
#include "engine/QNRiffMidiImport.h"
#include "engine/QNSharedTables.h"

#include <functional>

using Rig = RiffGridRig;
using Tools = QNRiffGridTools;

/** One sequence: notes laid out, a gesture or command run, and what it leaves. */
struct RiffGridSequence
{
    // Becomes the test's name and also sets an expectation: a name containing "alert" means the
    // sequence must sound exactly one alert, and a name without it means none.
    const char* name;
    // Runs before the history starts, so the notes it places are the state that undo returns to
    // and do not count as steps.
    std::function<void (Rig&)> setUp;
    std::function<void (Rig&)> run;
    // The document as text: "s2 3-4 f5 v80" is string 2, steps 3 to 4 inclusive, fret 5, velocity
    // 80. FX notes start with "fx" and show an articulation, strums start with "st" and show their
    // direction.
    const char* riff;
    // Selected notes as lane and first step, so "s2@3" is the note on string 2 that begins at step
    // 3. An empty text means nothing is selected.
    const char* selection;
    // The expected history index after the sequence, and also how many undos and redos the test
    // then performs.
    int undoSteps;
};

namespace
{



// Each click toggles its note, so a cell given twice ends up unselected again as long as another
// note stays selected. The tool in force must be select.
void selectByCommandClicks (Rig& r, std::initializer_list<juce::Point<int>> cells)
{
    for (auto p : cells)
        r.click (p, Rig::command());
}

const RiffGridSequence sequences[] = {
    { "double click draws with the string's last fret",
      [] (Rig& r) { r.state().lastFret[5] = 3; },
      [] (Rig& r) { r.doubleClick (Rig::cell (0, 5)); },
      "s5 0-0 f3 v80", "s5@0", 1 },
    { "a plain click on a note makes no step",
      [] (Rig& r) { r.note (2, 3, 4, 5); },
      [] (Rig& r) { r.click (Rig::cell (3, 2)); },
      "s2 3-4 f5 v80", "s2@3", 0 },
    { "erase makes one step at the press",
      [] (Rig& r) { r.note (2, 3, 3, 5); r.note (2, 6, 6, 1); r.grid->setChosenTool (Tools::erase); },
      [] (Rig& r) { r.click (Rig::cell (3, 2)); },
      "s2 6-6 f1 v80", "", 1 },
    { "split in a strum splits the strings that start with it",
      [] (Rig& r) { r.note (7, 0, 7)->direction = true; r.note (0, 0, 7, 3); r.note (1, 0, 7, 2); r.note (2, 2, 7, 2);
                    // The click at step 4 cuts the strum 0-7 into 0-3 and 4-7. Strings 0 and 1
                    // begin at step 0 with the strum and are cut alike; string 2 begins at step 2
                    // and stays whole. Only the new strum half is selected afterwards.
                    r.grid->setChosenTool (Tools::split); },
      [] (Rig& r) { r.click (Rig::cell (4, 7)); },
      "s0 0-3 f3 v80, s0 4-7 f3 v80, s1 0-3 f2 v80, s1 4-7 f2 v80, s2 2-7 f2 v80, st 0-3 down v80, st 4-7 down v80",
      "st@4", 1 },
    { "glue of three notes on a string",
      [] (Rig& r) { r.note (2, 0, 1, 4); r.note (2, 4, 5, 6); r.note (2, 8, 9, 7); r.note (3, 0, 0, 1); },
      [] (Rig& r) { selectByCommandClicks (r, { Rig::cell (0, 2), Rig::cell (4, 2), Rig::cell (8, 2) });
                    // The notes are selected before glue is chosen, since the clicks need the
                    // select tool. The result runs from the first begin to the last end, 0 to 9,
                    // closes the gaps and keeps the first note's fret 4. The unselected note on
                    // string 3 is left alone.
                    r.grid->setChosenTool (Tools::glue); r.click (Rig::cell (0, 2)); },
      "s2 0-9 f4 v80, s3 0-0 f1 v80", "", 1 },
    { "glue of one note takes the next note on its string",
      [] (Rig& r) { r.note (1, 0, 0, 4); r.note (1, 5, 6, 6); r.note (1, 9, 9, 1); },
      [] (Rig& r) { r.grid->setChosenTool (Tools::glue); r.click (Rig::cell (0, 1)); },
      "s1 0-6 f4 v80, s1 9-9 f1 v80", "", 1 },
    { "a value drag of 19 pixels changes nothing",
      [] (Rig& r) { r.note (3, 0, 0, 5); },
      [] (Rig& r) { auto p = Rig::cell (0, 3); r.gesture (p, { p.translated (0, -10), p.translated (0, -19) }); },
      "s3 0-0 f5 v80", "s3@0", 0 },
    { "a value drag of 20 pixels raises the fret",
      [] (Rig& r) { r.note (3, 0, 0, 5); },
      [] (Rig& r) { auto p = Rig::cell (0, 3); r.gesture (p, { p.translated (0, -20) }); },
      "s3 0-0 f6 v80", "s3@0", 1 },
    { "with the fine modifier 4 pixels raise the fret",
      [] (Rig& r) { r.note (3, 0, 0, 5); r.note (2, 0, 0, 7); },
      [] (Rig& r) { auto p = Rig::cell (0, 3); r.click (p); r.click (Rig::cell (0, 2), Rig::command());
                    // 8 pixels at 4 per fret add 2 to both selected notes, 5 to 7 and 7 to 9.
                    // Without the modifier 8 pixels would stay below the 20 that one fret takes.
                    r.gesture (p, { p.translated (0, -8) }, Rig::fine()); },
      "s2 0-0 f9 v80, s3 0-0 f7 v80", "s2@0 s3@0", 1 },
    { "a value drag back to the press height makes no step",
      [] (Rig& r) { r.note (3, 0, 0, 5); },
      [] (Rig& r) { auto p = Rig::cell (0, 3); r.gesture (p, { p.translated (0, -20), p }); },
      "s3 0-0 f5 v80", "s3@0", 0 },
    { "a left-edge drag stops at the next note",
      [] (Rig& r) { r.note (0, 2, 3); r.note (0, 6, 6, 1); },
      [] (Rig& r) { r.gesture (Rig::cell (6, 0, 3), { Rig::cell (4, 0, 5), Rig::cell (2, 0, 5) }); },
      "s0 2-3 f0 v80, s0 4-6 f1 v80", "s0@4", 1 },
    { "a right-edge drag is refused as a whole",
      [] (Rig& r) { r.note (0, 0, 0); r.note (1, 0, 0, 1); r.note (1, 2, 2, 2); },
      [] (Rig& r) { selectByCommandClicks (r, { Rig::cell (0, 0), Rig::cell (0, 1) });
                    // Offset 28 in a cell 34 pixels wide grabs the right end. Stretching to step 2
                    // would run string 1 into its note at 2, so string 0 is not lengthened either
                    // and no undo step is made.
                    r.gesture (Rig::cell (0, 0, 28), { Rig::cell (2, 0) }); },
      "s0 0-0 f0 v80, s1 0-0 f1 v80, s1 2-2 f2 v80", "s0@0 s1@0", 0 },
    { "a right-edge drag stops at the riff's last step",
      [] (Rig& r) { r.note (0, 28, 29); r.note (1, 30, 30, 1); },
      [] (Rig& r) { selectByCommandClicks (r, { Rig::cell (28, 0), Rig::cell (30, 1) });
                    // The drag adds two steps. String 0 goes from 28-29 to 28-31; string 1 would
                    // reach 32, but the riff's last step is 31, so it is limited there and the
                    // drag is not refused.
                    r.gesture (Rig::cell (29, 0, 28), { Rig::cell (31, 0) }); },
      "s0 28-31 f0 v80, s1 30-31 f1 v80", "s0@28 s1@30", 1 },
    { "a strum is shortened alone",
      [] (Rig& r) { r.note (7, 0, 5)->direction = true; r.note (0, 0, 1, 3); r.note (1, 0, 1, 2); },
      [] (Rig& r) { r.gesture (Rig::cell (5, 7, 28), { Rig::cell (3, 7) }); },
      "s0 0-1 f3 v80, s1 0-1 f2 v80, st 0-3 down v80", "s0@0 s1@0 st@0", 1 },
    { "a move to the next string keeps the pitch",
      [] (Rig& r) { r.note (0, 0, 1, 5); },
      [] (Rig& r) { r.gesture (Rig::cell (0, 0), { Rig::cell (2, 1) }, Rig::shift()); },
      "s1 2-3 f0 v80", "s1@2", 1 },
    { "below the higher string's open note the fret takes the lowest of its pitch class",
      [] (Rig& r) { r.note (0, 0, 0, 2); },
      [] (Rig& r) { r.gesture (Rig::cell (0, 0), { Rig::cell (0, 1) }, Rig::shift()); },
      "s1 0-0 f9 v80", "s1@0", 1 },
    { "the FX lane stands for the lowest string",
      [] (Rig& r) { r.note (3, 0, 0, 2); },
      [] (Rig& r) { r.gesture (Rig::cell (0, 3), { Rig::cell (1, 6) }, Rig::shift()); },
      "s0 1-1 f17 v80", "s0@1", 1 },
    { "and so does the chord-strum lane",
      [] (Rig& r) { r.note (3, 0, 0, 2); },
      [] (Rig& r) { r.gesture (Rig::cell (0, 3), { Rig::cell (1, 7) }, Rig::shift()); },
      "s0 1-1 f17 v80", "s0@1", 1 },
    { "copy-move leaves the source and cannot land on it",
      [] (Rig& r) { r.note (2, 0, 1, 3); },
      [] (Rig& r) { r.gesture (Rig::cell (0, 2), { Rig::cell (1, 2), Rig::cell (4, 2) }, Rig::alt()); },
      "s2 0-1 f3 v80, s2 4-5 f3 v80", "s2@4", 1 },
    { "a band from a string into the chord lane takes the FX lane too",
      [] (Rig& r) { r.note (5, 1, 1); r.note (0, 2, 2); r.note (6, 3, 3); r.note (7, 4, 4); r.note (4, 9, 9); },
      [] (Rig& r) { r.gesture (Rig::cell (0, 3), { Rig::cell (5, 7) }); },
      "s0 2-2 f0 v80, s4 9-9 f0 v80, s5 1-1 f0 v80, fx 3-3 a6 v80, st 4-4 down v80", "s0@2 fx@3 st@4", 0 },
    { "a band with the command key toggles against the selection",
      [] (Rig& r) { r.note (0, 2, 2); r.note (6, 3, 3); r.note (1, 5, 5); },
      [] (Rig& r) { r.gesture (Rig::cell (0, 1), { Rig::cell (4, 6) });
                    // The first band takes s0@2 and fx@3 and ends before step 5. The second covers
                    // s0@2 and s1@5: the first of these was selected and drops out, the other
                    // joins, and fx@3 lies outside the band and stays.
                    r.gesture (Rig::cell (1, 0), { Rig::cell (6, 1) }, Rig::command()); },
      "s0 2-2 f0 v80, s1 5-5 f0 v80, fx 3-3 a6 v80", "fx@3 s1@5", 0 },
    { "legato reaches the next note or the measure's end",
      [] (Rig& r) { r.note (1, 0, 1); r.note (1, 6, 6); r.note (2, 0, 0); },
      [] (Rig& r) { selectByCommandClicks (r, { Rig::cell (0, 1), Rig::cell (0, 2) }); r.grid->editOperation (11); },
      "s1 0-5 f0 v80, s1 6-6 f0 v80, s2 0-15 f0 v80", "s1@0 s2@0", 1 },
    { "restrict ends a note where another string's note starts",
      [] (Rig& r) { r.note (0, 0, 7, 2); r.note (3, 3, 4, 1); },
      [] (Rig& r) { r.click (Rig::cell (0, 0)); r.grid->editOperation (12); },
      "s0 0-2 f2 v80, s3 3-4 f1 v80", "s0@0", 1 },
    { "duplicate places the copies after the last end",
      [] (Rig& r) { r.note (0, 2, 3, 1); r.note (1, 5, 7, 2); },
      [] (Rig& r) { selectByCommandClicks (r, { Rig::cell (2, 0), Rig::cell (5, 1) }); r.key ('d', Rig::command()); },
      "s0 2-3 f1 v80, s0 8-9 f1 v80, s1 5-7 f2 v80, s1 11-13 f2 v80", "s0@8 s1@11", 1 },
    { "paste without a hover cell only sounds the alert",
      [] (Rig& r) { r.note (0, 0, 0, 1); },
      [] (Rig& r) { r.click (Rig::cell (0, 0)); r.key ('c', Rig::command());
                    // Leaving the grid clears the hover cell, so the paste has no target. The riff
                    // keeps its note, no undo step is made, and the selection ends empty.
                    r.gestures().mouseExit ({ -5, -5 }, {}); r.key ('v', Rig::command()); },
      "s0 0-0 f1 v80", "", 0 },
    { "paste into a note cuts it and fills its rest",
      [] (Rig& r) { r.note (0, 0, 5, 3); r.note (0, 8, 11, 7); },
      [] (Rig& r) { r.click (Rig::cell (0, 0)); r.key ('c', Rig::command()); r.move (Rig::cell (10, 0));
                    // The copied note is 6 steps long and lands at step 10, inside 8-11. The old
                    // note is cut to 8-9, and the pasted one ends at 11, where the old one ended,
                    // and not at 15.
                    r.key ('v', Rig::command()); },
      "s0 0-5 f3 v80, s0 8-9 f7 v80, s0 10-11 f3 v80", "s0@10", 1 },
    { "a fret of 30 is limited to 22",
      [] (Rig& r) { r.note (0, 0, 0, 5); r.note (1, 0, 0, 1); },
      [] (Rig& r) { selectByCommandClicks (r, { Rig::cell (0, 0), Rig::cell (0, 1) }); r.grid->setAttribute (0, 30, false);
                    // The value goes to both selected notes. setAttribute is followed by
                    // riffModified, and the pair leaves a single undo step for the two changes.
                    r.riffer().riffModified(); },
      "s0 0-0 f22 v80, s1 0-0 f22 v80", "s0@0 s1@0", 1 },
    { "a command-click takes a note out of a selection of two",
      [] (Rig& r) { r.note (0, 0, 0); r.note (1, 0, 0); },
      [] (Rig& r) { selectByCommandClicks (r, { Rig::cell (0, 0), Rig::cell (0, 1), Rig::cell (0, 0) }); },
      "s0 0-0 f0 v80, s1 0-0 f0 v80", "s1@0", 0 },
    { "a command-click keeps the only selected note",
      [] (Rig& r) { r.note (0, 0, 0); },
      [] (Rig& r) { r.click (Rig::cell (0, 0)); r.click (Rig::cell (0, 0), Rig::command()); },
      "s0 0-0 f0 v80", "s0@0", 0 },
    { "a click on a note of the selection keeps the selection",
      [] (Rig& r) { r.note (0, 0, 0); r.note (1, 3, 3); r.note (2, 5, 5); },
      [] (Rig& r) { selectByCommandClicks (r, { Rig::cell (0, 0), Rig::cell (3, 1) }); r.click (Rig::cell (0, 0)); },
      "s0 0-0 f0 v80, s1 3-3 f0 v80, s2 5-5 f0 v80", "s0@0 s1@3", 0 },
    { "a click outside the selection selects that note alone",
      [] (Rig& r) { r.note (0, 0, 0); r.note (1, 3, 3); r.note (2, 5, 5); },
      [] (Rig& r) { selectByCommandClicks (r, { Rig::cell (0, 0), Rig::cell (3, 1) }); r.click (Rig::cell (5, 2)); },
      "s0 0-0 f0 v80, s1 3-3 f0 v80, s2 5-5 f0 v80", "s2@5", 0 },
    { "a strum passes its velocity to the strings that start with it",
      [] (Rig& r) { r.note (7, 0, 3)->direction = true; r.note (0, 0, 3, 3); r.note (1, 0, 3, 2); r.note (2, 1, 3, 2); },
      [] (Rig& r) { r.click (Rig::cell (0, 7)); r.grid->setAttribute (1, 100, true); r.riffer().riffModified(); },
      "s0 0-3 f3 v100, s1 0-3 f2 v100, s2 1-3 f2 v80, st 0-3 down v100", "st@0", 1 },
    { "cut, then undo as a key",
      [] (Rig& r) { r.note (0, 0, 0, 3); r.note (1, 4, 4, 2); },
      [] (Rig& r) { r.click (Rig::cell (0, 0)); r.key ('x', Rig::command()); r.move (Rig::cell (6, 1));
                    // Cut brings the history index to 1, paste to 2, and undo back to 1. What
                    // remains is the riff after the cut, with only the note on string 1.
                    r.key ('v', Rig::command()); r.key ('z', Rig::command()); },
      "s1 4-4 f2 v80", "", 1 },
};

} // namespace

class RiffGridSequences : public ::testing::TestWithParam<RiffGridSequence> {};

TEST_P (RiffGridSequences, LeaveTheRiffSelectionAndStepsAndUndoRedoExactly)
{
    const auto& s = GetParam();
    Rig r;
    s.setUp (r);
    // Called after setUp so that the history's first entry already holds the prepared notes.
    r.startHistory();
    const QNRiff before = r.riff();

    s.run (r);
    EXPECT_EQ (r.doc(), s.riff);
    EXPECT_EQ (r.selection(), s.selection);
    // Fatal on purpose: the undo and redo loops below run this many times, and with a wrong index
    // their comparisons would mean nothing.
    ASSERT_EQ (r.riffer().getHistoryIndex(), s.undoSteps);

    // The audio thread's copy is the document.
    r.riffer().checkAndUpdateRiff();
    // checkAndUpdateRiff makes the pending riff the playing one. The test calls it by hand here
    // and again after the undos and the redos, so each comparison sees the latest hand-over.
    ASSERT_NE (r.riffer().getPlayingRiff(), nullptr);
    EXPECT_EQ (*r.riffer().getPlayingRiff(), r.riff());

    const QNRiff after = r.riff();
    for (int i = 0; i < s.undoSteps; ++i)
        r.grid->editOperation (QNRiffGridCommands::Undo);
    // The text comparison comes first because its failure prints readable notes; the == after it
    // compares the riff objects themselves.
    EXPECT_EQ (Rig::describe (r.riff()), Rig::describe (before));
    EXPECT_TRUE (r.riff() == before);
    r.riffer().checkAndUpdateRiff();
    EXPECT_EQ (*r.riffer().getPlayingRiff(), r.riff());

    for (int i = 0; i < s.undoSteps; ++i)
        r.grid->editOperation (QNRiffGridCommands::Redo);
    EXPECT_EQ (Rig::describe (r.riff()), Rig::describe (after));
    EXPECT_TRUE (r.riff() == after);
    r.riffer().checkAndUpdateRiff();
    EXPECT_EQ (*r.riffer().getPlayingRiff(), r.riff());
    // Also covers the loops above. An undo with nothing left to undo sounds an alert, so a
    // sequence that recorded too few steps would show up in this count too.
    EXPECT_EQ (r.host.alerts, std::string (s.name).find ("alert") != std::string::npos ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P (RiffGrid, RiffGridSequences, ::testing::ValuesIn (sequences),
                          [] (const ::testing::TestParamInfo<RiffGridSequence>& info)
                          {
                              // Test names may hold only letters, digits and underscores, so other
                              // characters are dropped and spaces become underscores: "a left-edge
                              // drag" gives "a_leftedge_drag". Two entries must still differ after
                              // this, or the suite gets duplicate names.
                              auto name = juce::String (info.param.name).retainCharacters (
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
                              return name.replaceCharacter (' ', '_').toStdString();
                          });

//==============================================================================
TEST (RiffGrid, HoverFindsTheLaneUnderThePointer)
{
    Rig r;
    // A step is 34 pixels wide, so x = 40 is step 1 and x = 34 * 32 - 1 is still step 31. The FX
    // lane covers y 117 to 128 and the chord-strum lane 129 to 140. Outside the grid in either
    // direction both step and lane become -1.
    const struct { int x, y, step, lane; } cases[] = {
        { 17, 44, 0, 5 },  { 17, 50, 0, 5 },  { 17, 116, 0, 0 }, { 40, 117, 1, 6 }, { 40, 128, 1, 6 },
        { 40, 129, 1, 7 }, { 40, 140, 1, 7 }, { 40, 141, -1, -1 }, { 40, 42, -1, -1 },
        { 34 * 32 - 1, 60, 31, 4 }, { 34 * 32, 60, -1, -1 },
    };
    for (const auto& c : cases)
    {
        r.move ({ c.x, c.y });
        EXPECT_EQ (r.state().hoverStep, c.step) << c.x << ", " << c.y;
        EXPECT_EQ (r.state().hoverRow, c.lane) << c.x << ", " << c.y;
    }
}

TEST (RiffGrid, TheToolInForceFollowsChoiceModifiersAndPointer)
{
    const auto none = EditModifiers {};
    const auto alt = Rig::alt(), shift = Rig::shift(), cmd = Rig::command();
    // The arguments of mods are alt, shift, command and fine, in that order.
    const auto altCmd = Rig::mods (true, false, true, false), altShift = Rig::mods (true, true, false, false);
    const auto shiftCmd = Rig::mods (false, true, true, false), fine = Rig::fine();
    // With select chosen, modifiers and pointer decide: the ends of a note give the length drag,
    // Shift gives move, and Alt gives draw on empty ground but copy-move on a note. With draw
    // chosen, a note under the pointer gives the length drag. The move, erase, split and glue rows
    // keep their tool whatever the modifiers or pointer.
    const struct { int chosen; EditModifiers mods; bool overNote, overMiddle; int expected; } cases[] = {
        { Tools::select, none, false, false, Tools::select },     { Tools::select, none, true, true, Tools::select },
        { Tools::select, none, true, false, Tools::lengthDrag },  { Tools::select, shift, false, false, Tools::move },
        { Tools::select, shift, true, false, Tools::move },       { Tools::select, shiftCmd, true, true, Tools::select },
        { Tools::select, alt, false, false, Tools::draw },        { Tools::select, alt, true, true, Tools::copyMove },
        { Tools::select, altCmd, true, true, Tools::split },      { Tools::select, altShift, true, false, Tools::select },
        { Tools::select, cmd, true, true, Tools::select },        { Tools::select, fine, true, false, Tools::lengthDrag },
        { Tools::draw, none, false, false, Tools::draw },         { Tools::draw, none, true, true, Tools::lengthDrag },
        { Tools::draw, alt, true, true, Tools::lengthDrag },      { Tools::move, alt, true, false, Tools::move },
        { Tools::erase, shift, true, true, Tools::erase },        { Tools::split, none, true, true, Tools::split },
        { Tools::glue, altCmd, false, false, Tools::glue },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Tools::effectiveTool (c.chosen, c.mods, c.overNote, c.overMiddle), c.expected)
            << c.chosen << " alt " << c.mods.alt << " shift " << c.mods.shift << " cmd " << c.mods.command << " over "
            << c.overNote << c.overMiddle;

    // Through the grid: the ends of a note offer the length drag, and the tool keys choose.
    Rig r;
    r.note (0, 2, 3);
    r.move (Rig::cell (2, 0, 5));
    EXPECT_EQ (r.grid->getEffectiveTool(), Tools::lengthDrag);
    // Offset 30 is near the right side of step 2, but the note runs on through step 3, so this
    // point counts as its middle.
    r.move (Rig::cell (2, 0, 30));
    EXPECT_EQ (r.grid->getEffectiveTool(), Tools::select);
    // The order avoids choosing the tool that is already in force, so every key has to cause a
    // change. '@' is what Shift and 2 produce on a US keyboard.
    const struct { int key; int tool; } keys[] = { { '6', Tools::draw }, { '3', Tools::split }, { '@', Tools::move },
                                                   { '4', Tools::glue }, { '5', Tools::erase }, { '1', Tools::select } };
    for (const auto& k : keys)
    {
        r.key (k.key);
        EXPECT_EQ (r.grid->getChosenTool(), k.tool) << (char) k.key;
    }
    EXPECT_EQ (Tools::itemText (Tools::split), "Split (3)(Ctrl + Alt)");
}

TEST (RiffGrid, NewRiffRestartsTheHistoryAndUndoThenAlerts)
{
    Rig r;
    r.note (0, 0, 3);
    r.riff().name = "Mine";
    r.riffer().riffModified();
    r.grid->editOperation (QNRiffGridCommands::NewRiff);
    EXPECT_EQ (r.riff().name, "Untitled Riff");
    EXPECT_EQ (r.riff().measures, 1);
    EXPECT_TRUE (r.riff().saved);
    EXPECT_EQ (r.doc(), "");
    // The single entry is the new riff itself, so neither undo nor redo has anywhere to go. Each
    // of the two keys below adds one alert.
    EXPECT_EQ (r.riffer().getHistorySize(), 1);
    r.key ('z', Rig::command());
    EXPECT_EQ (r.host.alerts, 1);
    r.key ('z', Rig::mods (false, true, true, false));
    EXPECT_EQ (r.host.alerts, 2);
}

TEST (RiffGrid, EditingOffIgnoresEveryEntryButTheChangeMessages)
{
    Rig r;
    r.note (0, 0, 0, 4);
    r.startHistory();
    r.grid->setEditingEnabled (false);
    // One attempt through each way in: mouse, key, command and attribute. The select-all key is
    // among them, which is why the selection must be empty as well as the document unchanged.
    r.doubleClick (Rig::cell (2, 0));
    r.key ('a', Rig::command());
    r.grid->editOperation (QNRiffGridCommands::ClearAll);
    r.grid->setAttribute (QNRiffNote::Fret, 9, false);
    EXPECT_EQ (r.doc(), "s0 0-0 f4 v80");
    EXPECT_EQ (r.riffer().getHistorySize(), 1);
    EXPECT_EQ (r.selection(), "");
}

TEST (RiffGrid, AttributesAreLimitedToTheirTables)
{
    Rig r;
    auto* fx = r.note (6, 0, 0);
    auto* sn = r.note (0, 2, 2);
    auto* strum = r.note (7, 4, 4);
    r.key ('a', Rig::command());
    ASSERT_EQ (r.selection(), "fx@0 s0@2 st@4");
    // Each value is applied to all three selected notes, and the lambda reads it from a note whose
    // limit is of interest. The same articulation 40 ends at 8 on the FX note but at 3 on the
    // string note, so limits depend on the kind of note as well as on the attribute.
    const struct { int attribute, value; std::function<int()> field; int expected; } cases[] = {
        { QNRiffNote::Velocity, 400, [&] { return sn->velocity; }, 127 },
        { QNRiffNote::Velocity, -9, [&] { return sn->velocity; }, 0 },
        { QNRiffNote::Articulation, 40, [&] { return fx->articulation; }, 8 },
        { QNRiffNote::Articulation, 40, [&] { return sn->articulation; }, 3 },
        { QNRiffNote::LegatoType, 9, [&] { return sn->legato; }, 3 },
        { QNRiffNote::ExpressionPosition, 0, [&] { return sn->expPos; }, 1 },
        { QNRiffNote::ChordType, 99, [&] { return strum->chordType; }, 30 },
        { QNRiffNote::ChordPosition, -4, [&] { return strum->chordPos; }, 0 },
    };
    for (const auto& c : cases)
    {
        r.grid->setAttribute (c.attribute, c.value, true);
        // The notes are looked up again by id after each change. The lambdas capture the pointers
        // by reference, so c.field() reads the notes just found.
        fx = r.grid->getModel().find (fx->id);
        sn = r.grid->getModel().find (sn->id);
        strum = r.grid->getModel().find (strum->id);
        ASSERT_TRUE (fx != nullptr && sn != nullptr && strum != nullptr);
        EXPECT_EQ (c.field(), c.expected) << c.attribute << " = " << c.value;
    }
}

//==============================================================================
namespace
{
// Paints the grid's current model and view state once and returns the recorded operations, so the
// drawing tests compare exact geometry and colours without rendering pixels.
RecordingCanvas paintGrid (Rig& r, QNRiffGridPainter::Look look = {})
{
    RecordingCanvas canvas;
    QNRiffGridPainter (r.grid->getModel(), r.state()).paint (canvas, look);
    return canvas;
}

// Picks the note bodies of one lane by their exact top edge: 105 is string 0, and each higher
// string lies 12 pixels further up, so string 1 is at 93. Painting order is kept, which lets
// callers index the result.
std::vector<RecordingCanvas::Op> bodiesAt (const RecordingCanvas& c, float y)
{
    std::vector<RecordingCanvas::Op> out;
    for (const auto& op : c.of (RecordingCanvas::Kind::fillRoundedRect))
        if (op.area.getY() == y)
            out.push_back (op);
    return out;
}
} // namespace

TEST (RiffGridDrawing, NotesRulerAndLanes)
{
    Rig r;
    r.note (0, 0, 0, 1, 0);
    r.note (0, 1, 1, 2, 64);
    r.note (0, 2, 40, 3, 127);   // runs past the riff: drawn to its last step
    const auto canvas = paintGrid (r);

    const auto bodies = bodiesAt (canvas, 105.0f);
    ASSERT_EQ (bodies.size(), 3u);
    // The colour follows velocity: red is twice the velocity and blue is 255 minus that. Velocity
    // 64 gives red 0x80 and blue 0x7f; velocity 127 gives 0xfe and 0x01.
    EXPECT_EQ (bodies[0].colour.getARGB(), 0xff0017ffu);
    EXPECT_EQ (bodies[1].colour.getARGB(), 0xff80177fu);
    EXPECT_EQ (bodies[2].colour.getARGB(), 0xfffe1701u);
    // The note starts at step 2, x = 2 * 34 = 68. Its end at 40 is limited to step 31, which
    // leaves 30 steps less one pixel: 1019 wide.
    EXPECT_EQ (bodies[2].area, juce::Rectangle<float> (68.0f, 105.0f, 34.0f * 30 - 1.0f, 11.0f));
    EXPECT_EQ (bodies[0].corner, 7.0f);

    // A beat is 4 steps or 136 pixels, and a measure is 16 steps or 544 pixels. "2-4" therefore
    // starts at 544 + 3 * 136 = 952.
    const struct { const char* label; float x; } labels[] = { { "1-1", 0 }, { "1-2", 136 }, { "1-3", 272 }, { "1-4", 408 },
                                                               { "2-1", 544 }, { "2-4", 952 } };
    for (const auto& l : labels)
    {
        const auto found = canvas.texts (l.label);
        ASSERT_EQ (found.size(), 1u) << l.label;
        EXPECT_EQ (found[0].area, juce::Rectangle<float> (l.x, 30.0f, 20.0f, 12.0f)) << l.label;
        EXPECT_EQ (found[0].colour.getARGB(), 0xffd2d2d2u);
        EXPECT_EQ (found[0].fontHeight, 8.0f);
    }

    std::vector<float> lines;
    // Full-width hairlines only: 32 steps * 34 = 1088. The filter keeps out other filled
    // rectangles, so what remains is one line for each of the six strings, lowest string first.
    for (const auto& op : canvas.of (RecordingCanvas::Kind::fillRect))
        if (op.area.getWidth() == 1088.0f && op.area.getHeight() == 1.0f && op.area.getX() == 0.0f)
            lines.push_back (op.area.getY());
    EXPECT_EQ (lines, (std::vector<float> { 110, 98, 86, 74, 62, 50 }));

    // Labels: frets by default; the pitch mode names the note without its number.
    EXPECT_EQ (canvas.texts ("2").size(), 1u);
    QNRiffGridPainter::Look pitch;
    pitch.labelMode = 2;
    const auto named = paintGrid (r, pitch);
    // String 0 sounds F1 at fret 1 and G1 at fret 3, two semitones apart. The longer note has room
    // for the fret after its name.
    EXPECT_EQ (named.texts ("F1").size(), 1u);       // one step: the name alone
    EXPECT_EQ (named.texts ("G1,3").size(), 1u);     // longer: name and fret
}

TEST (RiffGridDrawing, TripletRulerCountsThreeStepBeats)
{
    Rig r (1, 4); // "4/4Tri": 12 steps
    const auto canvas = paintGrid (r);
    // Three steps to a beat put beat 2 at step 3, x = 102, and beat 4 at step 9, x = 306.
    EXPECT_EQ (canvas.texts ("1-2")[0].area.getX(), 34.0f * 3);
    EXPECT_EQ (canvas.texts ("1-4")[0].area.getX(), 34.0f * 9);
}

TEST (RiffGridDrawing, ChordLabelsAndStrumShifts)
{
    Rig r;
    r.note (7, 0, 1);                             // no strings: "X"
    auto* down = r.note (7, 4, 5);
    // Root 9 with "min" reads "Am" and root 0 with "Maj" reads "C", so roots count semitones up
    // from C.
    down->chordRoot = 9;
    down->chordType = CHORD_TYPE_NAMES().indexOf ("min");
    for (int s = 0; s < 6; ++s)
        r.note (s, 4, 5, 2);
    auto* up = r.note (7, 8, 9);
    up->direction = false;
    up->chordRoot = 0;
    up->chordType = CHORD_TYPE_NAMES().indexOf ("Maj");
    for (int s = 0; s < 6; ++s)
        r.note (s, 8, 9, 0);
    const auto canvas = paintGrid (r);

    EXPECT_EQ (canvas.texts ("X").size(), 1u);
    EXPECT_EQ (canvas.texts ("Am").size(), 1u);
    EXPECT_EQ (canvas.texts ("C").size(), 1u);

    std::vector<float> downShifts, upShifts;
    for (const auto& op : canvas.texts ("2"))
        downShifts.push_back (op.area.getX() - (34 * 4 + 4));
    for (const auto& op : canvas.texts ("0"))
        upShifts.push_back (op.area.getX() - (34 * 8 + 4));
    // Labels normally start 4 pixels into the first step, and that offset is already subtracted. A
    // down strum delays string 0 least, an up strum delays it most, so the shifts rise from 0 to 5
    // in one case and fall from 6 to 1 in the other.
    EXPECT_EQ (downShifts, (std::vector<float> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (upShifts, (std::vector<float> { 6, 5, 4, 3, 2, 1 }));
}

TEST (RiffGridDrawing, APalmMuteRunIsOneMarkWithADashedLine)
{
    Rig r;
    for (int step : { 0, 1, 3 })
        r.note (2, step, step)->articulation = 2;
    r.note (6, 2, 2);                             // only an FX note at step 2: the run goes on
    r.note (2, 6, 6)->articulation = 1;           // another articulation: a mark of its own
    const auto canvas = paintGrid (r);

    std::vector<juce::Rectangle<float>> marks;
    for (const auto& op : canvas.of (RecordingCanvas::Kind::image))
        if (op.area.getY() == 21.0f)
            marks.push_back (op.area);
    // One mark for steps 0 to 3 and one at step 6, x = 6 * 34 = 204. The gap at step 2 adds no
    // mark because no string note sounds there.
    EXPECT_EQ (marks, (std::vector<juce::Rectangle<float>> { { 0, 21, 20, 10 }, { 204, 21, 20, 10 } }));

    const auto dashes = canvas.of (RecordingCanvas::Kind::dashedLine);
    ASSERT_EQ (dashes.size(), 1u);
    // The line begins at the right edge of the 20 pixel mark and ends inside step 3, the last
    // muted step, at 102 + 28 = 130. The upright bar looked for below closes the run two pixels
    // further on.
    EXPECT_EQ (dashes[0].line, juce::Line<float> (20.0f, 27.0f, 34.0f * 3 + 28, 27.0f));
    EXPECT_EQ (dashes[0].dashes, (std::vector<float> { 5, 3 }));
    EXPECT_EQ (dashes[0].thickness, 1.5f);
    bool bar = false;
    for (const auto& op : canvas.of (RecordingCanvas::Kind::fillRect))
        bar = bar || op.area == juce::Rectangle<float> (34.0f * 3 + 30, 23.0f, 1.0f, 8.0f);
    EXPECT_TRUE (bar);
}

TEST (RiffGridDrawing, TheSoundingStepWhitensItsNotes)
{
    Rig r;
    r.note (0, 0, 3, 1, 10);
    r.note (1, 4, 4, 1, 10);
    QNRiffGridPainter::Look look;
    look.soundingStep = 2;
    const auto canvas = paintGrid (r, look);
    // Step 2 lies within the note 0-3, so its body turns white and its label dark. The note at
    // step 4 on string 1 keeps its velocity colour.
    EXPECT_EQ (bodiesAt (canvas, 105.0f)[0].colour, juce::Colours::white);
    EXPECT_EQ (canvas.texts ("1")[0].colour.getARGB(), 0xff1e140au);
    EXPECT_NE (bodiesAt (canvas, 93.0f)[0].colour, juce::Colours::white);
}

//==============================================================================
TEST (RiffGridAudition, PressesAndReleasesSoundThroughTheQueue)
{
    Rig r;
    auto* fx = r.note (6, 0, 0, 0, 70);
    fx->articulation = 2;
    r.note (2, 4, 4, 3, 90)->articulation = 2;    // palm mute: key switch 26
    r.note (1, 8, 8, 5, 60)->articulation = 3;    // slide in: voices released first

    r.click (Rig::cell (0, 6));
    // An FX note is sent as a plain MIDI note at its own velocity. The press sends an off before
    // the on, and the release sends the last off.
    EXPECT_EQ (r.audio.log, (std::vector<std::string> { "off 91/70", "on 91/70", "off 91/70" }));

    r.audio.log.clear();
    r.click (Rig::cell (4, 2));
    // The key switch comes before the note, so the articulation is set when the note starts:
    // articulation 2 sends key 26 and articulation 3 sends key 27. The release is msg5 with -1 in
    // all fields, which names no particular string.
    EXPECT_EQ (r.audio.log, (std::vector<std::string> { "on 26/80", "off 26/80", "msg0 s2 f3 v90", "msg5 s-1 f-1 v-1" }));

    r.audio.log.clear();
    r.click (Rig::cell (8, 1));
    // The leading msg5 is what sets the slide apart: it goes out before the key switch and the
    // note, and the closing one belongs to the release.
    EXPECT_EQ (r.audio.log, (std::vector<std::string> { "msg5 s-1 f-1 v-1", "on 27/80", "off 27/80", "msg0 s1 f5 v60",
                                                         "msg5 s-1 f-1 v-1" }));

    // A value drag ends the note, then plays the changed one.
    r.audio.log.clear();
    r.gesture (Rig::cell (4, 2), { Rig::cell (4, 2).translated (0, -20) });
    // 20 pixels raise the fret by one. msg1 ends fret 3 on string 2, then key switch and note are
    // sent afresh with fret 4. The mouse release still adds its own msg5.
    EXPECT_EQ (r.audio.log, (std::vector<std::string> { "on 26/80", "off 26/80", "msg0 s2 f3 v90", "msg1 s2 f3 v65",
                                                         "on 26/80", "off 26/80", "msg0 s2 f4 v90", "msg5 s-1 f-1 v-1" }));

    // With the audition switch off nothing goes out.
    r.audio.log.clear();
    // The three gestures cover an FX note, a string note and a newly drawn note.
    r.host.audition = false;
    r.click (Rig::cell (0, 6));
    r.click (Rig::cell (4, 2));
    r.doubleClick (Rig::cell (12, 0));
    EXPECT_TRUE (r.audio.log.empty());
}

TEST (RiffGridAudition, AChordStrumGoesToThePage)
{
    Rig r;
    r.note (7, 2, 3);
    r.click (Rig::cell (2, 7));
    EXPECT_EQ (r.host.strums, (std::vector<int> { 2 }));
}

//==============================================================================
namespace
{
juce::File writeMidi (const juce::String& name, const std::function<void (juce::MidiFile&)>& fill)
{
    juce::MidiFile file;
    fill (file);
    const auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("riffgrid-" + name);
    // JUCE's FileOutputStream appends to an existing file, so a leftover from an earlier run has
    // to go first. The stream is flushed when it goes out of scope on return, before the caller
    // uses the path.
    path.deleteFile();
    juce::FileOutputStream out (path);
    file.writeTo (out);
    return path;
}

juce::File fourNotes (const juce::String& name)
{
    return writeMidi (name, [] (juce::MidiFile& f)
    {
        f.setTicksPerQuarterNote (480);
        juce::MidiMessageSequence track;
        for (int i = 0; i < 4; ++i)
        {
            // At 480 ticks to the quarter the notes start an eighth apart and last 200 ticks, so
            // they do not overlap. The pitches are 45 to 48, and all four fit in the first two
            // beats.
            track.addEvent (juce::MidiMessage::noteOn (1, 45 + i, (juce::uint8) 90), 240.0 * i);
            track.addEvent (juce::MidiMessage::noteOff (1, 45 + i), 240.0 * i + 200);
        }
        f.addTrack (track);
    });
}

/** Imports through the engine's importer into the rig's riff, as the plug-in does. */
void useRealImporter (Rig& r)
{
    // The context is filled at the moment of the drop, so step count and tick length are those in
    // force then. The rig is captured by reference and must outlive its host's callback.
    r.host.import = [&r] (const juce::File& file, int measure, bool strums)
    {
        QNRiffEditContext context;
        context.riff = &r.riff();
        context.measureSteps = r.riffer().measureSteps.load();
        context.stepTicks = r.riffer().stepTicks.load();
        return QNRiffMidiImport::convertMidiToRiff (context, file.getFullPathName(), measure, strums, 0, false).result;
    };
    // An imported riff may bring another time signature, so the riffer is set to it whenever the
    // riff has been replaced.
    r.host.onReplaced = [&r] { r.riffer().setTimeSignature (r.riff().timeSignature); };
}

using Prompts = uitest::ScriptedPrompt;
} // namespace

TEST (RiffGridDrop, AMidiFileLandsAtTheMeasureAsOneUndoStep)
{
    Rig r;
    useRealImporter (r);
    r.note (3, 0, 0, 2);
    r.startHistory();
    const auto before = r.doc();
    const auto file = fourNotes ("four.MID");

    EXPECT_TRUE (r.grid->isInterestedInFileDrag ({ file.getFullPathName() }));
    EXPECT_FALSE (r.grid->isInterestedInFileDrag ({ "/tmp/a.mid.txt" }));
    EXPECT_FALSE (r.grid->isInterestedInFileDrag ({ "/tmp/midi-notes.txt" }));

    // Above the lanes nothing lands; the chord-strum lane starts at rowHeight + 117.
    r.grid->filesDropped ({ file.getFullPathName() }, 600, 30);
    EXPECT_TRUE (r.host.imports.empty());
    // x = 600 lies past the first measure's 544 pixels, so the measure is 1, counted from 0. At y
    // = 120 the pointer is over the FX lane, which still reports lane 0; only from the chord-strum
    // lane at 129 does it become 7.
    r.grid->fileDragMove ({ file.getFullPathName() }, 600, 120);
    EXPECT_EQ (r.state().dropMeasure, 1);
    EXPECT_EQ (r.state().dropLane, 0);
    r.grid->fileDragMove ({ file.getFullPathName() }, 600, 129);
    EXPECT_EQ (r.state().dropLane, 7);

    r.grid->filesDropped ({ file.getFullPathName() }, 600, 60);
    ASSERT_EQ (r.host.imports.size(), 1u);
    EXPECT_EQ (r.host.imports[0].measure, 1);
    EXPECT_FALSE (r.host.imports[0].asStrums);
    EXPECT_EQ (r.state().dropMeasure, -1);
    // Sums the six string lists, since the importer is free to choose the strings. The result is
    // the file's own number of notes although the riff held one before, and the undo below has to
    // bring that one back.
    EXPECT_EQ (r.riff().noteLists[3].size() + r.riff().noteLists[2].size() + r.riff().noteLists[1].size()
                   + r.riff().noteLists[0].size() + r.riff().noteLists[4].size() + r.riff().noteLists[5].size(),
               4);
    EXPECT_EQ (r.riffer().getHistoryIndex(), 1);
    r.riffer().checkAndUpdateRiff();
    EXPECT_TRUE (*r.riffer().getPlayingRiff() == r.riff());

    // The riff before the drop is one undo away.
    r.key ('z', Rig::command());
    EXPECT_EQ (r.doc(), before);
}

TEST (RiffGridDrop, HostileFilesAreRefusedWithTheirReason)
{
    Prompts prompts;
    Rig r;
    useRealImporter (r);
    r.note (3, 0, 0, 2);
    r.startHistory();
    const auto before = r.doc();

    const auto good = fourNotes ("good.mid");
    juce::MemoryBlock bytes;
    good.loadFileAsData (bytes);

    std::vector<juce::File> hostile;
    hostile.push_back (writeMidi ("smpte.mid", [] (juce::MidiFile& f)
    {
        f.setSmpteTimeFormat (25, 40);
        juce::MidiMessageSequence t;
        t.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 90), 0);
        f.addTrack (t);
    }));
    // Half of a good file: the header is intact and the data stops early.
    auto truncated = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("riffgrid-truncated.mid");
    truncated.replaceWithData (bytes.getData(), bytes.getSize() / 2);
    hostile.push_back (truncated);
    auto text = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("riffgrid-text.midi");
    text.replaceWithText ("not a MIDI file at all");
    hostile.push_back (text);
    auto oversized = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("riffgrid-big.mid");
    {
        juce::FileOutputStream out (oversized);
        // The stream opens an existing file at its end, so it is moved to the start and cut before
        // writing.
        out.setPosition (0);
        out.truncate();
        out.write (bytes.getData(), bytes.getSize());
        // The filler alone is as large as the limit, so together with the good file in front of it
        // the total is over. The start is valid MIDI, which leaves the size as the reason for
        // refusal.
        juce::MemoryBlock filler ((size_t) QNRiffMidiImport::maxFileBytes, true);
        out.write (filler.getData(), filler.getSize());
    }
    hostile.push_back (oversized);
    // Three levels up from the manifest lies the source root. If the folder below it holds no .mid
    // files, the loop adds nothing and the four files above are still tested.
    const auto sourceRoot = juce::File (ORVO_IMAGE_MANIFEST).getParentDirectory().getParentDirectory().getParentDirectory();
    for (const auto& f : sourceRoot.getChildFile ("tests/fuzz/regressions").findChildFiles (juce::File::findFiles, false, "*.mid"))
        hostile.push_back (f);

    for (const auto& f : hostile)
    {
        // Counted anew for each file, so every refusal must add exactly one message. The riff and
        // the single history entry must also be untouched, which rules out a partial import.
        const int messages = prompts.messages.size();
        r.grid->filesDropped ({ f.getFullPathName() }, 20, 60);
        EXPECT_EQ (prompts.messages.size(), messages + 1) << f.getFileName();
        EXPECT_EQ (r.doc(), before) << f.getFileName();
        EXPECT_EQ (r.riffer().getHistorySize(), 1) << f.getFileName();
    }
    oversized.deleteFile();
}

TEST (RiffGridMenu, TheContextMenuAnswersLateAndSafely)
{
    Prompts prompts;
    prompts.holdMenus = true;
    // Held by pointer because the last part of the test destroys the rig while a menu is still
    // waiting for its answer.
    auto r = std::make_unique<Rig>();
    r->note (0, 0, 0);
    r->move (Rig::cell (0, 0));
    r->press (Rig::cell (0, 0), {}, 1, true);
    r->release (Rig::cell (0, 0));
    ASSERT_TRUE (prompts.heldMenu != nullptr);
    EXPECT_EQ (r->selection(), "s0@0");

    // The answer: a tool, then (through a second menu) a command.
    prompts.heldMenu (100 + Tools::glue);
    EXPECT_EQ (r->grid->getChosenTool(), Tools::glue);
    r->press (Rig::cell (0, 0), {}, 1, true);
    prompts.heldMenu (QNRiffGridCommands::DeleteNotes);
    EXPECT_EQ (r->doc(), "");

    // The grid goes before the menu answers: the answer changes nothing.
    r->press (Rig::cell (0, 0), {}, 1, true);
    // The callback is taken out of the prompts and outlives the rig. Nothing is left to compare
    // afterwards, so the check is that this call returns normally.
    auto late = std::move (prompts.heldMenu);
    r.reset();
    late (QNRiffGridCommands::SelectAll);
}

TEST (RiffGridMenu, TextsAndEnablingFollowTheSelectionAndTheHover)
{
    Rig r;
    r.note (0, 0, 0);
    r.move (Rig::cell (3, 6));
    auto& c = r.grid->getCommands();
    EXPECT_EQ (c.menuText (QNRiffGridCommands::Undo), "Undo (Ctrl + Z)");
    EXPECT_EQ (c.menuText (QNRiffGridCommands::Redo), "Redo (Ctrl + Shift + Z)");
    EXPECT_EQ (c.menuText (QNRiffGridCommands::ClearAll), "Clear All (Ctrl + Delete)");
    EXPECT_EQ (c.menuText (QNRiffGridCommands::DeleteNotes), "Delete (Delete)");
    // The pointer rests on the FX lane, so the text offers the FX notes. After the click on string
    // 0 below, the same command speaks of notes.
    EXPECT_EQ (c.menuText (QNRiffGridCommands::SelectAll), "Select All FX (Ctrl + A)");
    // Cut needs a selection and paste needs something copied; neither exists yet, so both are off
    // until the click and the copy below.
    EXPECT_FALSE (c.isMenuItemEnabled (QNRiffGridCommands::Cut));
    EXPECT_FALSE (c.isMenuItemEnabled (QNRiffGridCommands::Paste));
    r.click (Rig::cell (0, 0));
    r.key ('c', Rig::command());
    EXPECT_TRUE (c.isMenuItemEnabled (QNRiffGridCommands::Cut));
    EXPECT_TRUE (c.isMenuItemEnabled (QNRiffGridCommands::Paste));
    EXPECT_EQ (c.menuText (QNRiffGridCommands::SelectAll), "Select All Notes (Ctrl + A)");

    // The edit menu holds the commands; the context menu adds the tools, the one in force ticked.
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it (r.grid->getEditMenu()); it.next();)
        ids.push_back (it.getItem().itemID);
    // The zeros are separators, which JUCE's menu iterator reports with item id 0.
    EXPECT_EQ (ids, (std::vector<int> { 1, 2, 0, 3, 4, 5, 6, 7, 8, 0, 10 }));

    Prompts prompts;
    r.press (Rig::cell (5, 0), Rig::shift(), 1, true);
    // The tools come after the commands, so the last six ids are theirs. Only the tools that can
    // be chosen are offered: 104 and 105 are absent.
    const std::vector<int> tools (prompts.menuIds.end() - 6, prompts.menuIds.end());
    EXPECT_EQ (tools, (std::vector<int> { 100, 101, 102, 103, 106, 107 }));
    // The chosen tool is still select, but Shift is held during the press and puts move in force.
    // The tick follows the tool in force.
    EXPECT_EQ (prompts.menuTicked, (std::vector<int> { 101 }));
}

//==============================================================================
/** Seeded random gestures, keys, commands and attributes mixed with undo, redo,
    drops and dice: nothing may crash (the sanitizer builds run it too), every
    note stays inside the riff, and the history walks back and forth to the
    same documents the audio side receives. */
TEST (RiffGridRandom, SeededGesturesKeepTheRiffSound)
{
    Prompts prompts;
    Rig r;
    useRealImporter (r);
    const auto good = fourNotes ("random.mid");
    auto bad = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("riffgrid-random.mid");
    bad.replaceWithText ("MThd");
    QNDiceGenerator dice;
    // A fixed seed makes every run perform the same actions, so the action number in a failure
    // message can be reached again.
    juce::Random random (51);

    // Reaches beyond the grid on all sides: x runs from -30 to 29 past the last step, and y from
    // -10 to 179. The width is worked out at each call because drops, dice and undo may change the
    // riff's length.
    auto anyPoint = [&] { return juce::Point<int> (random.nextInt (34 * r.steps() + 60) - 30, random.nextInt (190) - 10); };
    auto anyMods = [&] { return Rig::mods (random.nextInt (4) == 0, random.nextInt (4) == 0, random.nextInt (4) == 0,
                                           random.nextInt (4) == 0); };
    // Run after every action. An ASSERT inside a lambda leaves only the lambda, so the main loop
    // has to test HasFatalFailure itself to stop at the first broken riff.
    auto check = [&] (int action)
    {
        const int steps = r.riff().measures * r.riffer().measureSteps.load();
        for (int list = 0; list < QNRiff::numNoteLists; ++list)
            for (const auto* n : r.riff().noteLists[(size_t) list])
                ASSERT_TRUE (n->begin >= 0 && n->begin <= n->end && n->end < steps)
                    << "action " << action << ": " << Rig::describe (r.riff());
        ASSERT_TRUE (r.riff().validate().wasOk()) << "action " << action;
    };

    for (int action = 0; action < 1500; ++action)
    {
        switch (random.nextInt (12))
        {
            case 0: case 1: r.move (anyPoint(), anyMods()); break;
            case 2: case 3: case 4:
            {
                const auto m = anyMods();
                auto p = anyPoint();
                r.move (p, m);
                // About one press in six is a double click.
                r.press (p, m, random.nextInt (6) == 0 ? 2 : 1);
                // Up to three drags, each to a new point, sometimes with other modifiers than the
                // press had. p is updated on the way, so the release happens where the last drag
                // ended.
                for (int d = random.nextInt (4); d > 0; --d)
                    r.drag (p = anyPoint(), random.nextBool() ? m : anyMods());
                r.release (p, m);
                break;
            }
            case 5:
            {
                static const int keys[] = { '1', '2', '3', '4', '5', '6', 'a', 'c', 'd', 'v', 'x', 'z',
                                            juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey };
                r.key (keys[random.nextInt ((int) std::size (keys))], anyMods());
                break;
            }
            // Gives ids from -1 to 12, so values that stand for no menu command, such as -1 and
            // the separators' 0, are tried as well.
            case 6: r.grid->editOperation (random.nextInt (14) - 1); break;
            case 7:
                // Attributes run from 0 to 15 and values from -100 to 199, so values beyond both
                // ends of the limits occur.
                r.grid->setAttribute (random.nextInt (16), random.nextInt (300) - 100, random.nextBool());
                r.riffer().riffModified();
                break;
            case 8: r.grid->editOperation (random.nextBool() ? QNRiffGridCommands::Undo : QNRiffGridCommands::Redo); break;
            case 9:
            {
                const auto p = anyPoint();
                r.grid->fileDragMove ({ good.getFullPathName() }, p.x, p.y);
                // Half of the drops use a file that holds only the four header letters and has to
                // be refused in the middle of other edits.
                r.grid->filesDropped ({ (random.nextBool() ? good : bad).getFullPathName() }, p.x, p.y);
                break;
            }
            case 10:
            {
                QNRiffEditContext context;
                context.riff = &r.riff();
                context.measureSteps = r.riffer().measureSteps.load();
                context.stepTicks = r.riffer().stepTicks.load();
                // The history and the grid are told only when the dice report success. The grid
                // must be told as well, because the notes it may have selected can be gone.
                if (dice.dice (context))
                {
                    r.riffer().riffModified();
                    r.grid->riffReplaced();
                }
                break;
            }
            default:
                // Numbers 0 to 7 include 4 and 5, which the context menu does not offer.
                r.grid->setChosenTool (random.nextInt (8));
                r.grid->checkEditToolState();
                break;
        }
        check (action);
        if (HasFatalFailure())
            return;
    }

    // Back to the oldest state and forward to the newest, each step handed over as it is.
    const QNRiff newest = r.riff();
    // undo returns false at the oldest state, which ends the walk. Each step changes the riff
    // beneath the grid, so the grid is told each time, as it is on the way forward.
    while (r.riffer().undo())
        r.grid->riffReplaced();
    while (r.riffer().redo())
        r.grid->riffReplaced();
    EXPECT_TRUE (r.riff() == newest);
    r.riffer().checkAndUpdateRiff();
    EXPECT_TRUE (*r.riffer().getPlayingRiff() == r.riff());
}
