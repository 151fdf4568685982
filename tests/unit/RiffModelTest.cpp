/*
 * Checks the riff and note classes directly, with no sequencer or plugin around them. The tests
 * cover clearing, the unsaved marker in the name, bend presets, copying, the step grid and
 * validation. Each test builds its own riffs and notes, so nothing is shared and they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include "QNRiff.h"
#include "support/RiffNotes.h"

#include <functional>

namespace
{
    // The returned pointer lets a test go on changing the note inside the riff, as the bend and
    // copy tests do.
    QNRiffNote* addRiffModelNote (QNRiff& riff, int list, int begin, int end)
    {
        return addRiffNote (riff, list, begin, end, 80);
    }
}

TEST (RiffModel, ClearMarksUnsavedOnlyWhenSomethingWasRemoved)
{
    QNRiff riff;
    riff.name = "Groove";
    EXPECT_FALSE (riff.clear());
    EXPECT_TRUE (riff.saved);
    EXPECT_EQ (riff.name, "Groove");

    // The name already carries its asterisk, so clearing must not add a second one.
    riff.name = "Groove*";
    addRiffModelNote (riff, QNRiff::fxList, 0, 0);
    EXPECT_TRUE (riff.clear());
    EXPECT_FALSE (riff.saved);
    EXPECT_EQ (riff.name, "Groove*");

    for (auto& list : riff.noteLists)
        EXPECT_TRUE (list.isEmpty());
}

TEST (RiffModel, SaveStateHandlesTheAsterisk)
{
    QNRiff riff;
    riff.name = "Lick**";
    riff.setSaveState (true);
    EXPECT_EQ (riff.name, "Lick");

    // The second call must leave the name alone: "Lick" becomes "Lick*", not "Lick**".
    riff.setSaveState (false);
    riff.setSaveState (false);
    EXPECT_EQ (riff.name, "Lick*");
    EXPECT_FALSE (riff.saved);
}

TEST (RiffModel, BendPresetsAndHandEditsSurviveTheSameType)
{
    QNRiffNote note;
    note.setBendType (2);
    ASSERT_EQ (note.bendPoints.size(), 4u);
    // A hand edit has to survive setting the type the note already has; only a change of type
    // loads a preset.
    note.bendPoints[1].value = 2;
    note.setBendType (2);
    EXPECT_EQ (note.bendPoints[1].value, 2);

    note.setBendType (1);
    ASSERT_EQ (note.bendPoints.size(), 2u);
    EXPECT_EQ (note.bendPoints[1], (QNBendPoint { 0.5, 4 }));

    note.setBendType (3);
    EXPECT_EQ (note.bendPoints[0], (QNBendPoint { 0.0, 4 }));
    note.setBendType (7);
    EXPECT_TRUE (note.bendPoints.empty());
}

TEST (RiffModel, CopiesAreDeep)
{
    QNRiff source;
    source.name = "Source";
    source.measures = 3;
    auto* note = addRiffModelNote (source, 2, 4, 7);
    note->setBendType (1);

    QNRiff copy (source);
    EXPECT_EQ (copy, source);
    // Notes are reached through pointers, so a shallow copy would let this 8 show up in the
    // source, which must keep the preset's 4.
    copy.noteLists[2][0]->bendPoints[1].value = 8;
    EXPECT_EQ (source.noteLists[2][0]->bendPoints[1].value, 4);
    EXPECT_NE (copy, source);

    QNRiff assigned;
    assigned = source;
    EXPECT_EQ (assigned, source);
    // Self-assignment would lose the note if the lists were emptied before being copied.
    assigned = assigned;
    EXPECT_EQ (assigned.noteLists[2].size(), 1);
}

TEST (RiffModel, GridOfEveryTimeSignature)
{
    // Indexed by time signature, so it needs an entry for each one below numTimeSignatures.
    const int steps[] = { 8, 12, 16, 12, 12, 9, 20, 24, 28, 32, 24 };

    for (int ts = 0; ts < QNRiff::numTimeSignatures; ++ts)
        EXPECT_EQ (QNRiff::stepsPerMeasure (ts), steps[ts]) << ts;

    // In 4/4, 16 steps of 120 ticks make 1920, four quarter notes of 480. Indexes outside the
    // tables give 0.
    EXPECT_EQ (QNRiff::stepTicksFor (2, 0), 30);
    EXPECT_EQ (QNRiff::stepTicksFor (2, 2), 120);
    EXPECT_EQ (QNRiff::stepTicksFor (2, 5), 960);
    EXPECT_EQ (QNRiff::stepTicksFor (4, 2), 80);
    EXPECT_EQ (QNRiff::stepTicksFor (11, 2), 0);
    EXPECT_EQ (QNRiff::stepTicksFor (2, 7), 0);
    EXPECT_EQ (QNRiff::stepsPerMeasure (-1), 0);
}

TEST (RiffModel, ValidationRejectsUnusableHeadersAndNotes)
{
    QNRiff good;
    // Type 2 supplies the four bend points that the bend cases index into.
    addRiffModelNote (good, 0, 0, 3)->setBendType (2);
    ASSERT_TRUE (good.validate().wasOk());

    struct Case { const char* what; std::function<void (QNRiff&)> spoil; };
    const Case cases[] = {
        { "0 measures",        [] (QNRiff& r) { r.measures = 0; } },
        { "65 measures",       [] (QNRiff& r) { r.measures = 65; } },
        { "time signature 11", [] (QNRiff& r) { r.timeSignature = 11; } },
        { "time signature -1", [] (QNRiff& r) { r.timeSignature = -1; } },
        { "quantize 7",        [] (QNRiff& r) { r.quantize = 7; } },
        { "tempo 0",           [] (QNRiff& r) { r.tempo = 0; } },
        { "key 12",            [] (QNRiff& r) { r.key = 12; } },
        { "end before begin",  [] (QNRiff& r) { r.noteLists[0][0]->end = -1; } },
        { "fret 23",           [] (QNRiff& r) { r.noteLists[0][0]->fret = 23; } },
        { "articulation 4",    [] (QNRiff& r) { r.noteLists[0][0]->articulation = 4; } },
        { "negative bend",     [] (QNRiff& r) { r.noteLists[0][0]->bendPoints[1].value = -1; } },
        { "unsorted bend",     [] (QNRiff& r) { r.noteLists[0][0]->bendPoints[1].position = 0.9; } },
        { "velocity 300",      [] (QNRiff& r) { r.noteLists[0][0]->velocity = 300; } },
    };

    for (const auto& c : cases)
    {
        // A fresh deep copy keeps one case's damage out of the next.
        QNRiff riff (good);
        c.spoil (riff);
        const auto result = riff.validate();
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << c.what;
    }
}
