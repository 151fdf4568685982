/*
 * Changes the edited riff on its lanes and keeps the undo history and the audio thread in step
 * with it. The single edits, such as adding, removing, trimming or writing a chord, touch only the
 * riff and may queue stops; riffModified then takes a snapshot, records it and passes it to
 * handOver. Restoring a snapshot goes through applySnapshot to the same handOver. removeAt and
 * handOver share stoppedSinceHandOver, so that a note stopped at its removal is not stopped again
 * at the next hand-off.
 */
#include "QNRiffEditor.h"

#include "QNChordV1.h"
#include "QNRiff.h"
#include "QNRiffer.h"
#include "QNSharedTables.h"

#include <algorithm>
#include <memory>
#include <vector>

void QNRiffEditor::riffInital (bool notify)
{
    if (riffer.riff == nullptr)
        return;

    for (int list = 0; list < QNRiff::numNoteLists; ++list)
    {
        if (list == QNRiff::spareList)
            continue;

        // Strums are stored in list 8 but addressed as chordLane, so their string field takes the
        // lane number and not the list index.
        const int lane = list == QNRiff::chordList ? QNRiffer::chordLane : list;

        for (auto* note : riffer.riff->noteLists[(size_t) list])
            note->string = lane;
    }

    riffer.riff->setSaveState (true);
    // One snapshot starts the history and is what the audio thread plays.
    auto snapshot = std::make_shared<const QNRiff> (*riffer.riff);
    riffer.history.restart (snapshot);

    if (notify)
        handOver (std::move (snapshot));
}

int QNRiffEditor::editedList (int lane) const noexcept
{
    return riffer.riff != nullptr ? QNRiffer::laneList (lane, riffer.numStrings) : -1;
}

QNRiffEditContext QNRiffEditor::editContext (bool forFx)
{
    QNRiffEditContext context;
    context.riff = riffer.riff;
    context.numStrings = riffer.numStrings;
    if (riffer.riff != nullptr)
        context.measureSteps = QNRiff::stepsPerMeasure (riffer.riff->timeSignature);
    if (forFx)
        context.defaultFxArticulation = riffer.getDefaultFxArticulation();
    return context;
}

QNRiffNote* QNRiffEditor::addNote (int step, int lane, int fret, int velocity, bool applyChord)
{
    if (riffer.riff == nullptr)
        return nullptr;

    auto* added = editContext (lane == QNRiffer::fxLane).addNote (step, lane, fret, velocity);

    if (added != nullptr && lane == QNRiffer::chordLane && applyChord)
        setChord (added, true);

    return added;
}

void QNRiffEditor::removeNote (int step, int lane, bool withStrings)
{
    const int list = editedList (lane);
    if (list < 0)
        return;

    auto& notes = riffer.riff->noteLists[(size_t) list];

    for (int i = 0; i < notes.size(); ++i)
    {
        const auto* note = notes.getUnchecked (i);
        if (note->begin <= step && step <= note->end)
        {
            // The requested step is passed on, not the note's begin: for a strum at 4..7 removed
            // at step 6, withStrings takes the string notes that cover 6.
            removeAt (list, i, withStrings, step);
            return;
        }
    }
}

bool QNRiffEditor::removeNoteById (int lane, QNRiffNote::Id id, bool withStrings)
{
    const int list = editedList (lane);
    if (list < 0)
        return false;

    auto& notes = riffer.riff->noteLists[(size_t) list];

    for (int i = 0; i < notes.size(); ++i)
    {
        if (notes.getUnchecked (i)->id == id)
        {
            removeAt (list, i, withStrings, notes.getUnchecked (i)->begin);
            return true;
        }
    }

    return false;
}

void QNRiffEditor::queueStop (int list, const QNRiffNote& note)
{
    QNRiffHandOff::PendingStop stop;

    // A string note is stopped by the riffer's note-off message, an FX note by its MIDI key; a
    // strum or spare-lane note queues nothing.
    if (list < QNRiffer::maxStrings)
    {
        stop.message = QNRiffer::stringNoteOff (list, note);
    }
    else if (list == QNRiff::fxList)
    {
        stop.isMidi = true;
        stop.key = riffer.getFxNote (note.articulation);
        stop.velocity = note.velocity & 0xff;
    }
    else
    {
        return;
    }

    riffer.handOff.queueStop (stop);
}

void QNRiffEditor::removeAt (int list, int i, bool withStrings, int step)
{
    auto& notes = riffer.riff->noteLists[(size_t) list];
    const auto* note = notes.getUnchecked (i);

    // A sounding note is stopped by the audio thread at its next chunk: the engine
    // belongs to the audio thread.
    if (riffer.playing.load() && ! riffer.stopsHeld)
    {
        // The stop reads the note, so it has to be queued before the remove below deletes it.
        // While stopsHeld is set neither the stop nor the id is recorded, which leaves it to
        // handOver to find the note missing.
        queueStop (list, *note);
        stoppedSinceHandOver.push_back (note->id);
    }

    notes.remove (i);

    // Each string loses the first note that covers step. The recursion ends there, because a
    // string list is never chordList.
    if (list == QNRiff::chordList && withStrings)
        for (int str = 0; str < riffer.numStrings && str < QNRiffer::maxStrings; ++str)
            removeNote (step, str, true);
}

void QNRiffEditor::copyNoteOnString (int step, int lane, int offset)
{
    if (riffer.riff != nullptr)
        editContext (false).copyNoteOnString (step, lane, offset);
}

void QNRiffEditor::cutInterMeasureNote (int measure, int lane, bool keepOutside)
{
    const int list = editedList (lane);
    if (list < 0)
        return;

    const int steps = riffer.measureSteps.load();
    // For measure 1 of 16 steps a is 16 and e is 31. A note at 12..20 crosses the start:
    // keepOutside leaves 12..15, otherwise 16..20 remains. At most one note is trimmed at each
    // edge.
    const int a = measure * steps;
    const int e = a + steps - 1;
    auto& notes = riffer.riff->noteLists[(size_t) list];

    for (auto* note : notes)
    {
        if (note->begin < a && a <= note->end)
        {
            if (keepOutside)
                note->end = a - 1;
            else
                note->begin = a;
            break;
        }
    }

    // This pass sees the spans the first loop left: with keepOutside false, a note at 10..40 has
    // become 16..40 and is cut here to 16..31.
    for (auto* note : notes)
    {
        if (note->begin <= e && e < note->end)
        {
            if (keepOutside)
                note->begin = e + 1;
            else
                note->end = e;
            break;
        }
    }
}

void QNRiffEditor::riffModified()
{
    if (riffer.riff == nullptr)
        return;

    // Marked unsaved before the copy is made, so the snapshot carries the flag too; one constant
    // copy serves both the history and the audio thread.
    riffer.riff->setSaveState (false);

    auto snapshot = std::make_shared<const QNRiff> (*riffer.riff);
    riffer.history.record (snapshot);
    handOver (std::move (snapshot));
}

bool QNRiffEditor::undo()
{
    return riffer.riff != nullptr && riffer.history.undo();
}

bool QNRiffEditor::redo()
{
    return riffer.riff != nullptr && riffer.history.redo();
}

void QNRiffEditor::applySnapshot (const std::shared_ptr<const QNRiff>& snapshot)
{
    if (riffer.riff == nullptr || snapshot == nullptr)
        return;

    *riffer.riff = *snapshot;
    handOver (snapshot);
}

bool QNRiffEditor::handOver (std::shared_ptr<const QNRiff> snapshot)
{
    if (snapshot == nullptr)
        return false;

    // Notes of the riff handed over last that sound now and are gone from this one
    // would never get their note-off from the new riff.
    const int step = riffer.soundingStep.load();

    if (riffer.playing.load() && step >= 0 && lastHandedOver != nullptr)
    {
        // Notes are matched by id, not by address, because each snapshot holds its own deep
        // copies. A note whose id survives gets no stop, even if its span changed.
        std::vector<QNRiffNote::Id> kept;
        for (const auto& list : snapshot->noteLists)
            for (const auto* note : list)
                kept.push_back (note->id);
        std::sort (kept.begin(), kept.end());

        const int strings = juce::jlimit (0, QNRiffer::maxStrings, riffer.numStrings);

        for (int list = 0; list < QNRiff::numNoteLists; ++list)
        {
            if (list >= strings && list != QNRiff::fxList)
                continue;

            for (const auto* note : lastHandedOver->noteLists[(size_t) list])
            {
                // At step 5 a vanished note at 4..7 is stopped, while one at 6..8 has not begun
                // and one at 0..3 is over.
                if (note->begin > step || step > note->end
                    || std::binary_search (kept.begin(), kept.end(), note->id)
                    || std::find (stoppedSinceHandOver.begin(), stoppedSinceHandOver.end(), note->id)
                           != stoppedSinceHandOver.end())
                    continue;

                queueStop (list, *note);
            }
        }
    }

    // Both are updated while the riff is stopped as well, so a later comparison always starts from
    // the last hand-off.
    stoppedSinceHandOver.clear();
    lastHandedOver = snapshot;
    return riffer.handOff.publish (std::move (snapshot));
}

void QNRiffEditor::setChord (QNRiffNote* chordNote, bool apply)
{
    if (riffer.riff == nullptr || chordNote == nullptr)
        return;

    const int b = chordNote->begin;
    const int strings = juce::jlimit (0, QNRiffer::maxStrings, riffer.numStrings);

    auto firstCovering = [this] (int list, int step) -> QNRiffNote*
    {
        for (auto* note : riffer.riff->noteLists[(size_t) list])
            if (note->begin <= step && step <= note->end)
                return note;
        return nullptr;
    };

    QNChordV1 chord;
    chord.root = "C";
    chord.type = "Maj";
    chord.position = 0;
    chord.updatePresetIndexAndFrets();

    const bool applies = apply && chordNote->chordType != QNChordV1::userType;

    if (! apply)
    {
        // Detection reads the strings before the trim below, so a note still held from an earlier
        // step counts toward the chord. A name missing from the tables stores -1.
        std::vector<int> pitches;

        for (int str = 0; str < strings; ++str)
            if (const auto* note = firstCovering (str, b))
                pitches.push_back (riffer.openStringNotes[str] + note->fret);

        chord.detectChord ((int) pitches.size(), pitches, false);
        chordNote->chordRoot = NOTE_NAMES().indexOf (chord.root);
        chordNote->chordType = CHORD_TYPE_NAMES().indexOf (chord.type);
        chordNote->chordPos = chord.position;
    }
    else if (applies)
    {
        const auto& roots = NOTE_NAMES();
        const auto& types = CHORD_TYPE_NAMES();
        chord.root = juce::isPositiveAndBelow (chordNote->chordRoot, roots.size()) ? roots[chordNote->chordRoot]
                                                                                     : juce::String();
        chord.type = juce::isPositiveAndBelow (chordNote->chordType, types.size()) ? types[chordNote->chordType]
                                                                                     : juce::String();
        chord.position = chordNote->chordPos;

        if (chord.position != QNChordV1::userPosition && chord.type != "User")
            chord.updatePresetIndexAndFrets();
    }

    // No string note runs into the chord from before.
    for (int str = 0; str < strings; ++str)
    {
        // Trimming comes before the frets are written: for a chord at 8, a note at 4..10 becomes
        // 4..7, and if nothing else covers 8 the string gets a new note there. Without the trim,
        // firstCovering would find the old note and change its fret from step 4 on.
        for (auto* note : riffer.riff->noteLists[(size_t) str])
        {
            if (note->begin < b && b <= note->end)
            {
                note->end = b - 1;
                break;
            }
        }
    }

    // Detection ends here, and so does a User chord, whose string notes keep their frets and are
    // only trimmed.
    if (! applies)
        return;

    for (int str = 0; str < strings; ++str)
    {
        const int fret = chord.frets[str];

        if (auto* note = firstCovering (str, b))
        {
            if (fret == -1)
            {
                removeNote (note->begin, str, false);
            }
            else
            {
                // A note already on the string keeps its own length; only a note added below takes
                // the strum's end.
                note->fret = fret;
                note->velocity = chordNote->velocity;
                note->articulation = chordNote->articulation;
                note->legato = chordNote->legato;
            }
        }
        else if (fret != -1)
        {
            if (auto* added = addNote (b, str, fret, chordNote->velocity, false))
            {
                added->end = chordNote->end;
                added->articulation = chordNote->articulation;
                added->legato = chordNote->legato;
            }
        }
    }
}
