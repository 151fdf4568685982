/*
 * Exercises the editing side of the riffer on a RiffRig: adding, removing, copying and cutting
 * notes, writing and detecting chords, the undo history and the hand-off of edited riffs to
 * playback. Each test builds its own rig, edits through rig.riffer and reads the outcome from
 * rig.riff. An edit changes rig.riff at once, but it becomes an undo step only with
 * riffModified(), and playback sees it after checkAndUpdateRiff() or the next run(). Tests about
 * sound clear rig.ctrl.log first, so the trace they compare holds just what the edit caused.
 */
#include <gtest/gtest.h>

#include "RiffTestRig.h"

namespace
{
    // Reduces a note list to its begin/end pairs, so that one comparison covers the number of
    // notes, their order and their inclusive spans.
    std::vector<std::pair<int, int>> riffEditingSpans (const QNRiff& riff, int list)
    {
        std::vector<std::pair<int, int>> spans;
        for (const auto* n : riff.noteLists[(size_t) list])
            spans.push_back ({ n->begin, n->end });
        return spans;
    }
}

TEST (RiffEditing, AddNoteKeepsOrderAndNewNoteValues)
{
    RiffRig rig;
    // The arguments are step, lane, fret and velocity. Steps arrive as 6, 4, 2, 4 and must end up
    // as 2, 4, 4, 6; of two notes on the same step, the one added later comes second.
    rig.riffer.addNote (6, 2, 1, 80, false);
    auto* first = rig.riffer.addNote (4, 2, 3, 80, false);
    rig.riffer.addNote (2, 2, 1, 80, false);
    auto* second = rig.riffer.addNote (4, 2, 5, 90, false);

    const auto& list = rig.riff.noteLists[2];
    ASSERT_EQ (list.size(), 4);
    EXPECT_EQ (list[0]->begin, 2);
    // Comparing pointers also shows that a note stays the same object while later insertions shift
    // its place in the list.
    EXPECT_EQ (list[1], first);
    EXPECT_EQ (list[2], second);
    EXPECT_EQ (list[3]->begin, 6);
    EXPECT_EQ (second->fret, 5);
    EXPECT_EQ (second->offVelocity, 65);
    EXPECT_EQ (second->expPos, 50);
    EXPECT_EQ (second->duration, 100);

    // The 9 passed in the fret position does not become the articulation: a new effect note starts
    // with articulation 6.
    auto* fx = rig.riffer.addNote (3, QNRiffer::fxLane, 9, 70, false);
    EXPECT_EQ (fx->kind, 1);
    EXPECT_EQ (fx->articulation, 6);
    auto* chord = rig.riffer.addNote (3, QNRiffer::chordLane, 0, 70, false);
    EXPECT_EQ (chord->kind, 2);
    EXPECT_TRUE (chord->direction);
    EXPECT_EQ (chord->strumTime, 12);
    EXPECT_EQ (chord->string, 7);
    EXPECT_EQ (rig.riff.noteLists[QNRiff::chordList].size(), 1);

    // Lane 8 lies past the chord lane, 7, so no note is made and the result is null. With
    // numStrings at 4, string 5 is refused in the same way, although the riff still has a list for
    // it.
    EXPECT_EQ (rig.riffer.addNote (0, 8, 0, 80, false), nullptr);
    rig.riffer.numStrings = 4;
    EXPECT_EQ (rig.riffer.addNote (0, 5, 0, 80, false), nullptr);
}

TEST (RiffEditing, UndoRedoHistory)
{
    RiffRig rig;
    rig.riffer.riffInital (false);
    // The initial state is itself a history entry, so there is nothing before it to go back to.
    // The three edits below therefore give four entries, with the index at 3.
    EXPECT_FALSE (rig.riffer.undo());

    for (int step = 0; step < 3; ++step)
    {
        rig.riffer.addNote (step, 0, step, 80, false);
        rig.riffer.riffModified();
    }

    ASSERT_EQ (rig.riffer.getHistorySize(), 4);
    EXPECT_EQ (rig.riffer.getHistoryIndex(), 3);
    EXPECT_EQ (rig.riff.name, "Test*");
    EXPECT_FALSE (rig.riff.saved);

    EXPECT_TRUE (rig.riffer.undo());
    EXPECT_TRUE (rig.riffer.undo());
    // Entry 0 is the empty riff and entry 1 the state after the first edit, hence a single note on
    // string 0.
    EXPECT_EQ (rig.riffer.getHistoryIndex(), 1);
    EXPECT_EQ (rig.riff.noteLists[0].size(), 1);

    // An edit made after an undo drops the entries that could still be redone. From index 1 the
    // old entries 2 and 3 go and the new state becomes entry 2, which leaves three entries and
    // nothing to redo.
    rig.riffer.addNote (9, 1, 4, 80, false);
    rig.riffer.riffModified();
    EXPECT_EQ (rig.riffer.getHistorySize(), 3);
    EXPECT_EQ (rig.riffer.getHistoryIndex(), 2);
    EXPECT_FALSE (rig.riffer.redo());
    EXPECT_EQ (rig.riff.noteLists[1].size(), 1);

    EXPECT_TRUE (rig.riffer.undo());
    EXPECT_TRUE (rig.riff.noteLists[1].isEmpty());
    EXPECT_TRUE (rig.riffer.redo());
    EXPECT_EQ (rig.riff.noteLists[1].size(), 1);

    // Every state went to the audio thread as a copy: the history's own
    // snapshot, which a later edit leaves as it was.
    rig.riffer.checkAndUpdateRiff();
    ASSERT_NE (rig.riffer.getPlayingRiff(), nullptr);
    EXPECT_EQ (*rig.riffer.getPlayingRiff(), rig.riff);
    // Equal in content but a different object: playback must not read the riff that is being
    // edited.
    EXPECT_NE (rig.riffer.getPlayingRiff(), &rig.riff);
    const auto third = rig.riffer.getHistorySnapshot();
    EXPECT_EQ (rig.riffer.getPlayingRiff(), third.get());
    // Without riffModified() this note exists only in rig.riff. Neither the snapshot nor the
    // playing riff may change, and the history gains no entry, so the undo below goes from index 2
    // to 1.
    rig.riffer.addNote (11, 1, 4, 80, false);
    EXPECT_EQ (third->noteLists[1].size(), 1);
    EXPECT_EQ (rig.riffer.getPlayingRiff()->noteLists[1].size(), 1);

    EXPECT_TRUE (rig.riffer.undo());
    rig.riffer.checkAndUpdateRiff();
    EXPECT_EQ (rig.riffer.getHistoryIndex(), 1);
    EXPECT_EQ (rig.riffer.getPlayingRiff(), rig.riffer.getHistorySnapshot().get());
    // Starting over discards the whole history and hands over the single new entry, so the playing
    // riff is again the history's own object.
    rig.riffer.riffInital (true);
    rig.riffer.checkAndUpdateRiff();
    ASSERT_EQ (rig.riffer.getHistorySize(), 1);
    EXPECT_EQ (rig.riffer.getPlayingRiff(), rig.riffer.getHistorySnapshot().get());
    EXPECT_EQ (*rig.riffer.getPlayingRiff(), rig.riff);
}

TEST (RiffEditing, RemoveChordStrumWithItsStrings)
{
    RiffRig rig;
    rig.note (7, 4, 7);
    rig.note (0, 4, 7, 3);
    rig.note (1, 2, 5, 3);      // covers step 4 too
    rig.note (2, 8, 9, 3);      // outside
    rig.note (3, 0, 1, 3);      // outside

    // With the last argument true, the removal reaches through the strum to the strings. What
    // counts is that a note covers step 4, not that it begins there: 2..5 goes, while 8..9 and
    // 0..1 stay.
    rig.riffer.removeNote (4, QNRiffer::chordLane, true);
    EXPECT_TRUE (rig.riff.noteLists[QNRiff::chordList].isEmpty());
    EXPECT_TRUE (rig.riff.noteLists[0].isEmpty());
    EXPECT_TRUE (rig.riff.noteLists[1].isEmpty());
    EXPECT_EQ (rig.riff.noteLists[2].size(), 1);
    EXPECT_EQ (rig.riff.noteLists[3].size(), 1);

    rig.riffer.removeNote (15, 2, false);   // nothing covers 15
    EXPECT_EQ (rig.riff.noteLists[2].size(), 1);
}

TEST (RiffEditing, RemovingWhilePlayingStopsTheNote)
{
    RiffRig rig;
    rig.note (3, 0, 15, 5);
    rig.note (6, 0, 15)->articulation = 2;
    // Both notes must be sounding before they are removed, so two steps are played first, and the
    // messages of their start are then cleared from the log.
    rig.start();
    rig.runSteps (2);
    rig.ctrl.log.clear();

    rig.riffer.removeNote (6, 3, false);
    rig.riffer.removeNote (6, QNRiffer::fxLane, false);

    // The stops reach the engine on the audio thread, at the start of its next chunk.
    EXPECT_TRUE (rig.ctrl.log.empty());
    // One chunk delivers both stops: the string note as a message with its release velocity 65,
    // the effect as a note-off of key 91, which belongs to articulation 2.
    rig.run (64);
    EXPECT_EQ (describeRiffTrace (rig.ctrl.log), (std::vector<std::string> { "msg1 s3 f5 v65", "off 91/100" }));
}

TEST (RiffEditing, CopyAndMeasureCuts)
{
    RiffRig rig;
    rig.riff.measures = 2;
    rig.riffer.setTimeSignature (2);
    auto* n = rig.note (0, 20, 26, 7);
    n->setBendType (1);

    // Step 22 only has to lie inside the note, and 8 is the distance to move it. Two measures of
    // 16 steps end at step 31, so the copy 28..34 loses its last three steps.
    rig.riffer.copyNoteOnString (22, 0, 8);     // 28..34 -> clamped to 28..31
    ASSERT_EQ (rig.riff.noteLists[0].size(), 2);
    const auto* copy = rig.riff.noteLists[0][1];
    EXPECT_EQ (copy->begin, 28);
    EXPECT_EQ (copy->end, 31);
    EXPECT_EQ (copy->fret, 7);
    EXPECT_EQ (copy->bendPoints, n->bendPoints);
    EXPECT_NE (&copy->bendPoints, &n->bendPoints);

    rig.riffer.copyNoteOnString (5, 0, 3);      // nothing covers step 5
    EXPECT_EQ (rig.riff.noteLists[0].size(), 2);

    struct Case { bool keepOutside; std::pair<int, int> result; };
    // Measure 1, counted from 0, spans steps 16..31, and the note 10..40 crosses both of its
    // edges. Without keepOutside the part inside the measure remains; with it, only the part in
    // front, 10..15. The tail 32..40 does not come back as a second note.
    for (const auto& c : { Case { false, { 16, 31 } }, Case { true, { 10, 15 } } })
    {
        RiffRig r;
        r.riff.measures = 3;
        r.riffer.setTimeSignature (2);
        r.note (1, 10, 40, 2);
        r.riffer.cutInterMeasureNote (1, 1, c.keepOutside);
        EXPECT_EQ (riffEditingSpans (r.riff, 1), (std::vector<std::pair<int, int>> { c.result }))
            << "keepOutside " << c.keepOutside;
    }
}

TEST (RiffEditing, ChordStrumsApplyAndDetectVoicings)
{
    RiffRig rig;

    // A new "C" "Maj" strum over empty strings writes its voicing onto strings 1-5.
    auto* chord = rig.riffer.addNote (4, QNRiffer::chordLane, 0, 90, false);
    // The end and articulation are set before setChord() because the notes it writes copy the
    // strum's span, velocity and articulation.
    chord->end = 7;
    chord->articulation = 2;
    rig.riffer.setChord (chord, true);
    EXPECT_TRUE (rig.riff.noteLists[0].isEmpty());
    // A fret of -1 stands for a string that is not played, so the loop starts at string 1.
    const int cMajor[6] = { -1, 3, 2, 0, 1, 0 };
    for (int s = 1; s < 6; ++s)
    {
        ASSERT_EQ (rig.riff.noteLists[(size_t) s].size(), 1) << s;
        const auto* n = rig.riff.noteLists[(size_t) s][0];
        EXPECT_EQ (n->fret, cMajor[s]);
        EXPECT_EQ (n->begin, 4);
        EXPECT_EQ (n->end, 7);
        EXPECT_EQ (n->velocity, 90);
        EXPECT_EQ (n->articulation, 2);
    }

    // A voicing that mutes string 0 removes the string-0 note at the chord's step; a note
    // running into the chord from before is cut in front of it.
    RiffRig r2;
    r2.note (0, 4, 6, 8);
    r2.note (1, 0, 5, 1);
    auto* c2 = r2.riffer.addNote (4, QNRiffer::chordLane, 0, 80, false);
    c2->end = 6;
    r2.riffer.setChord (c2, true);
    EXPECT_TRUE (r2.riff.noteLists[0].isEmpty());
    ASSERT_EQ (r2.riff.noteLists[1].size(), 2);
    // The chord starts at step 4, so the earlier note 0..5 now ends at step 3; the voicing's own
    // note, fret 3, follows it in the list.
    EXPECT_EQ (r2.riff.noteLists[1][0]->end, 3);
    EXPECT_EQ (r2.riff.noteLists[1][1]->fret, 3);

    // Detection names the chord under a strum: an E minor shape.
    RiffRig r3;
    const int eMinor[6] = { 0, 2, 2, 0, 0, 0 };
    for (int s = 0; s < 6; ++s)
        r3.note (s, 0, 3, eMinor[s]);
    auto* c3 = r3.riffer.addNote (0, QNRiffer::chordLane, 0, 80, false);
    // With false, setChord() works the other way round: it reads the strings and fills in the
    // strum's root and type. Roots count semitones from C, so E is 4. The frets must come out
    // unchanged.
    r3.riffer.setChord (c3, false);
    EXPECT_EQ (c3->chordRoot, 4);
    EXPECT_EQ (c3->chordType, 1);
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ (r3.riff.noteLists[(size_t) s][0]->fret, eMinor[s]);

    // A "User" strum keeps its strings when applied.
    c3->chordType = 30;
    r3.riffer.setChord (c3, true);
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ (r3.riff.noteLists[(size_t) s][0]->fret, eMinor[s]);
}

TEST (RiffEditing, NotesKeepTheirIdentityThroughCopiesOnly)
{
    RiffRig rig;
    auto* a = rig.note (0, 0, 1, 3);
    auto* b = rig.note (0, 4, 5, 3);
    EXPECT_NE (a->id, 0u);
    EXPECT_NE (a->id, b->id);

    // A riff's copy names its notes as the riff does; == ignores the ids.
    const QNRiff copy (rig.riff);
    EXPECT_EQ (copy.noteLists[0][0]->id, a->id);
    QNRiffNote look;
    // takeFieldsOf() copies the musical content but leaves the receiver its own id, so the two
    // notes compare equal and remain distinguishable.
    look.takeFieldsOf (*a);
    EXPECT_NE (look.id, a->id);
    EXPECT_TRUE (look == *a);

    // A note made from another one is a new note.
    rig.riffer.copyNoteOnString (0, 0, 8);
    ASSERT_EQ (rig.riff.noteLists[0].size(), 3);
    EXPECT_NE (rig.riff.noteLists[0][2]->id, a->id);
    EXPECT_EQ (rig.riff.noteLists[0][2]->begin, 8);
}

TEST (RiffEditing, EditsMadeWhileTheAudioThreadTakesNothingReachItAsTheNewestRiff)
{
    RiffRig rig;
    rig.riffer.riffInital (true);
    // The audio thread takes nothing for a while: every edit replaces the one waiting.
    for (int i = 0; i < 16; ++i)
    {
        // Nothing calls checkAndUpdateRiff() inside the loop, so 16 hand-offs pile up on one
        // waiting place. The taker must get the last riff, with all 16 notes, and then find
        // nothing left; a queue would still hold older states.
        rig.riffer.addNote (i, 1, i % 12, 80, false);
        rig.riffer.riffModified();
    }
    ASSERT_TRUE (rig.riffer.checkAndUpdateRiff());
    ASSERT_NE (rig.riffer.getPlayingRiff(), nullptr);
    EXPECT_TRUE (*rig.riffer.getPlayingRiff() == rig.riff);
    EXPECT_FALSE (rig.riffer.checkAndUpdateRiff()) << "nothing waits after the take";
}

TEST (RiffEditing, AHandOffStopsTheSoundingNotesItRemoves)
{
    RiffRig rig;
    rig.note (0, 0, 7, 5);
    rig.note (2, 0, 7, 3);
    rig.note (6, 0, 7)->articulation = 1;
    rig.start();
    // After three steps the two strings and the effect, all spanning 0..7, are still sounding. The
    // exact step is left open; it only has to be one that these notes cover.
    rig.runSteps (3);
    EXPECT_TRUE (juce::isPositiveAndBelow (rig.riffer.soundingStep.load(), 8));

    // An edit gesture holds the stops: one hand-off at its end stops what went.
    rig.ctrl.log.clear();
    rig.riffer.holdStops (true);
    rig.riffer.removeNote (2, 0, false);
    rig.riffer.removeNote (2, QNRiffer::fxLane, false);
    rig.riffer.addNote (12, 0, 5, 80, false);
    // A chunk runs while the stops are held, and the log must stay empty although two sounding
    // notes have already gone from the riff.
    rig.run (64);
    EXPECT_TRUE (rig.ctrl.log.empty());
    rig.riffer.riffModified();
    rig.riffer.holdStops (false);
    rig.run (64);
    // The note added at step 12 is not sounding and string 2 was not touched, so only string 0 and
    // the effect are stopped.
    EXPECT_EQ (describeRiffTrace (rig.ctrl.log), (std::vector<std::string> { "msg1 s0 f5 v65", "off 90/100" }));

    // An undo that takes a sounding note away stops it too; one that keeps it does not.
    rig.ctrl.log.clear();
    EXPECT_TRUE (rig.riffer.undo());
    rig.run (64);
    EXPECT_TRUE (rig.ctrl.log.empty());
    // The undo logged no new start, yet the redo must send both stops again: they follow from what
    // the newly handed-over riff lacks at the sounding step.
    EXPECT_TRUE (rig.riffer.redo());
    rig.run (64);
    EXPECT_EQ (describeRiffTrace (rig.ctrl.log), (std::vector<std::string> { "msg1 s0 f5 v65", "off 90/100" }));

    // A removal outside a gesture stops at once and only once.
    rig.ctrl.log.clear();
    rig.riffer.removeNote (2, 2, false);
    rig.riffer.riffModified();
    rig.run (64);
    // The removal and the riffModified() after it both concern the same note, but a single stop
    // may reach the engine.
    EXPECT_EQ (describeRiffTrace (rig.ctrl.log), (std::vector<std::string> { "msg1 s2 f3 v65" }));

    rig.riffer.turnOff();
    EXPECT_EQ (rig.riffer.soundingStep.load(), -1);
}

TEST (RiffEditing, TheHistoryIsAnUndoManagerOfSnapshots)
{
    RiffRig rig;
    rig.riffer.riffInital (false);
    rig.riffer.addNote (0, 0, 1, 80, false);
    rig.riffer.riffModified();
    rig.riffer.addNote (2, 0, 1, 80, false);
    rig.riffer.riffModified();

    auto& manager = rig.riffer.getUndoManager();
    // Each riffModified() is one undoable action. The initial state is not an action, so the
    // manager lists two.
    EXPECT_EQ (manager.getUndoDescriptions().size(), 2);
    const auto newest = rig.riffer.getHistorySnapshot();

    // Undo hands over the older snapshot itself and copies nothing new.
    EXPECT_TRUE (manager.undo());
    EXPECT_EQ (rig.riffer.getHistoryIndex(), 1);
    EXPECT_EQ (rig.riff.noteLists[0].size(), 1);
    rig.riffer.checkAndUpdateRiff();
    EXPECT_EQ (rig.riffer.getPlayingRiff(), rig.riffer.getHistorySnapshot().get());
    EXPECT_TRUE (manager.redo());
    // The held snapshot is compared as an object, not by content: redo must return to the very
    // same one rather than to an equal copy.
    EXPECT_EQ (rig.riffer.getHistorySnapshot(), newest);
    EXPECT_EQ (rig.riff.noteLists[0].size(), 2);
}
