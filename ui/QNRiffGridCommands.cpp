/*
 * Carries out the riff grid's edit commands, attribute changes and MIDI file drops, and keeps
 * selection, clipboard and hover state in step with the riff. Menu commands enter through
 * editOperation, which checks that editing is possible before calling a method here. The selection
 * holds note ids, resolved to pointers when a command runs; the clipboard holds copies of notes.
 * Most edits change the notes first, then report once through riffModified, while undo, a new riff
 * and an import also run riffReplaced and tell the host.
 */
#include "QNRiffGridCommands.h"

#include "EditModifiers.h"
#include "QNPrompt.h"
#include "engine/QNSharedTables.h"

#include <algorithm>

namespace
{
// The semicolon separates alternatives and JUCE ignores case, so "A.MID" passes.
bool gridHasMidiExtension (const juce::String& path)
{
    return juce::File (path).hasFileExtension (".mid;.midi");
}
} // namespace

//==============================================================================
juce::String QNRiffGridCommands::menuText (int op) const
{
    // The texts below rely on the command hint to open the bracket and on the delete hint to close
    // it, so Delete adds an opening bracket itself and Clear All just joins the two.
    const auto cmd = EditModifiers::commandHint();
    const auto del = EditModifiers::deleteHint();

    switch (op)
    {
        case Undo:        return juce::translate ("Undo") + " " + cmd + "Z)";
        case Redo:        return juce::translate ("Redo") + " " + cmd + "Shift + Z)";
        case Cut:         return juce::translate ("Cut") + " " + cmd + "X)";
        case Copy:        return juce::translate ("Copy") + " " + cmd + "C)";
        case Duplicate:   return juce::translate ("Duplicate") + " " + cmd + "D)";
        case Paste:       return juce::translate ("Paste") + " " + cmd + "V)";
        case DeleteNotes: return juce::translate ("Delete") + " (" + del;
        case ClearAll:    return juce::translate ("Clear All") + " " + cmd + del;
        case SelectAll:
        {
            juce::String lane (" ");
            if (state.hoverRow == QNRiffer::chordLane)
                lane = juce::translate ("Strum ");
            else if (state.hoverRow == QNRiffer::fxLane)
                lane = juce::translate ("FX ");
            else if (state.hoverRow >= 0 && state.hoverStep >= 0)
                lane = juce::translate ("Notes ");
            return juce::translate ("Select All") + " " + lane + cmd + "A)";
        }
        default: return {};
    }
}

bool QNRiffGridCommands::isMenuItemEnabled (int op) const
{
    switch (op)
    {
        // Duplicate belongs here and not with Paste, because it copies the selection before it
        // places anything.
        case Cut: case Copy: case Duplicate: case DeleteNotes:
            return ! selectedNotes().empty();
        case Paste:
            return ! state.clipboard.empty();
        // Undo and Redo stay enabled even with nothing to undo; undoRedo answers that case with
        // the alert sound.
        default:
            return true;
    }
}

//==============================================================================
void QNRiffGridCommands::editOperation (int op)
{
    // clearAll and newRiff use model.riff() without a test of their own and depend on this one.
    if (! state.enabled || model.riff() == nullptr)
        return;

    switch (op)
    {
        case Undo:        undoRedo (false); break;
        case Redo:        undoRedo (true); break;
        // The copy must come first, since the deletion removes the notes it reads and empties the
        // selection.
        case Cut:         copyToClipboard(); deleteSelectedNotes (false); state.repaint(); break;
        case Copy:        copyToClipboard(); state.repaint(); break;
        // Duplicate works through the clipboard and so replaces what was copied earlier.
        case Duplicate:   copyToClipboard(); placeClipboard (true); break;
        case Paste:       placeClipboard (false); break;
        case DeleteNotes: deleteSelectedNotes (false); state.repaint(); break;
        case ClearAll:    clearAll(); break;
        case NewRiff:     newRiff(); break;
        case SelectAll:   selectAll(); state.repaint(); break;
        case Legato:      legato(); break;
        case Restrict:    restrict(); break;
        default:          state.repaint(); break;
    }
}

void QNRiffGridCommands::undoRedo (bool redo)
{
    auto& riffer = model.riffer;

    if (! (redo ? riffer.redo() : riffer.undo()))
    {
        host.playAlertSound();
        return;
    }

    // Stale ids are dropped before the host is told, so that it finds the grid's state matching
    // the riff.
    riffReplaced();
    host.riffReplaced();
}

void QNRiffGridCommands::copyToClipboard()
{
    // A selected strum brings in its string notes, so that a chord is copied whole. This widens
    // the selection itself, and Cut therefore deletes those notes too.
    enlargeSelectedNotesWithChordNotes();
    state.clipboard.clear();

    for (const auto& [n, lane] : selectedWithLanes())
    {
        state.clipboard.push_back (*n);
        // The copy keeps its lane in the note, whatever list it came from.
        state.clipboard.back().string = lane;
    }
}

// Shifts the whole clipboard by one offset, so the notes keep their distances. Paste puts the
// earliest note on the hovered step; Duplicate puts it just after the latest end: notes at 4-7 and
// 8-11 give target 12 and offset 8, and land at 12-15 and 16-19 if there is room.
void QNRiffGridCommands::placeClipboard (bool duplicate)
{
    if (state.clipboard.empty())
        return;

    auto& riffer = model.riffer;
    clearSelection();

    const QNRiffNote* earliest = &state.clipboard.front();
    int lastEnd = earliest->end;
    for (const auto& c : state.clipboard)
    {
        if (c.begin < earliest->begin)
            earliest = &c;
        lastEnd = std::max (lastEnd, c.end);
    }

    const int target = duplicate ? lastEnd + 1 : state.hoverStep;
    const int offset = target - earliest->begin;
    const int steps = model.stepCount();

    // Pasting notes onto themselves would change nothing. After a Cut the place is empty, so the
    // same offset of 0 does paste them back.
    if (offset == 0 && model.noteAt (earliest->string, earliest->begin) != nullptr)
        return;

    // All beginnings are checked before any note is placed, so a refused paste leaves the riff's
    // notes as they were. A hovered step of -1 fails here as well. Ends are not checked, as they
    // are shortened below.
    for (const auto& c : state.clipboard)
    {
        if (c.begin + offset < 0 || c.begin + offset > steps - 1)
        {
            host.playAlertSound();
            state.repaint();
            return;
        }
    }

    // No note ends past the riff: playback, saving and export rely on it.
    const int lastStep = steps - 1;

    for (const auto& c : state.clipboard)
    {
        const int lane = c.string;
        const int b = c.begin + offset;
        const int length = c.end - c.begin;
        QNRiffNote* placed = nullptr;

        // A note already covers the target step. If it began earlier it is cut short and the
        // pasted note takes over its tail; if it begins right there it is overwritten in place.
        // For example, pasting a note of 4 steps at step 4 over one at 0-7 leaves 0-3 and 4-7.
        if (auto* x = model.noteAt (lane, b))
        {
            const int oldEnd = x->end;

            if (x->begin < b)
            {
                x->end = b - 1;
                placed = riffer.addNote (b, lane, 0, 0, false);
            }
            else
            {
                placed = x;
            }

            if (placed == nullptr)
                continue;

            // The fields are taken first and the span set afterwards, so the clipboard's own steps
            // cannot remain in the placed note.
            placed->takeFieldsOf (c);
            placed->begin = b;
            // The old end is a limit because the steps up to it are known to belong to this note;
            // beyond it another note may begin.
            placed->end = std::min ({ b + length, oldEnd, lastStep });

            if (placed->kind == 2 && placed->chordRoot == -1)
                riffer.setChord (placed, false);
        }
        else
        {
            placed = riffer.addNote (b, lane, 0, 0, false);

            if (placed == nullptr)
                continue;

            placed->takeFieldsOf (c);
            placed->begin = placed->end = b;

            // On a free step the note grows one step at a time and stops before the next note in
            // its lane. With length 3 at step 4 and a note at 6, it ends at 5.
            for (int grown = 0; grown < length && placed->end < lastStep; ++grown)
            {
                if (model.noteAt (lane, placed->end + 1) != nullptr)
                    break;
                ++placed->end;
            }
        }

        // The placed notes become the new selection, ready for the next command.
        state.selection.add (placed->id);
    }

    riffer.riffModified();
    state.repaint();
}

void QNRiffGridCommands::clearAll()
{
    // The selection is emptied only if the riff was really cleared; otherwise its ids still name
    // existing notes.
    if (model.riff()->clear())
        clearSelection();

    model.riffer.riffModified();
    state.repaint();
}

void QNRiffGridCommands::newRiff()
{
    auto& riff = *model.riff();
    riff.clear();
    riff.measures = 1;
    riff.name = "Untitled Riff";
    clearSelection();
    model.riffer.riffInital (true);
    // clearSelection does not cover the hovered and pressed notes; this call drops their ids.
    riffReplaced();
    host.riffReplaced();
    state.repaint();
}

// Stretches each selected note up to the next note in its lane, however far that is. Without a
// next note it may reach only the end of a measure less than one measure from its beginning.
void QNRiffGridCommands::legato()
{
    const int steps = model.stepCount();
    const int perMeasure = model.stepsPerMeasure();

    for (const auto& [n, lane] : selectedWithLanes())
    {
        for (int t = n->end + 1; t < steps; ++t)
        {
            if (model.noteAt (lane, t) != nullptr)
            {
                n->end = t - 1;
                break;
            }

            // A provisional end, replaced if a later note turns up. With 16 steps per measure, a
            // note at 4-5 gets end 15; a next note at 20 then makes it 19, and with none it stays
            // at 15, as step 31 is too far from 4.
            if (perMeasure > 0 && t - n->begin < perMeasure && (t + 1) % perMeasure == 0)
                n->end = t;
        }
    }

    model.riffer.riffModified();
    state.repaint();
}

// Ends each selected string note before the next note that begins on any string, so that they no
// longer overlap. A note at 0-7 with another string's note beginning at 4 becomes 0-3.
void QNRiffGridCommands::restrict()
{
    const int strings = model.stringCount();

    for (auto* n : selectedNotes())
    {
        if (n->kind != 0 || n->begin >= n->end)
            continue;

        bool done = false;

        // The search starts one step after the beginning, so notes struck together do not cut each
        // other.
        for (int t = n->begin + 1; t <= n->end && ! done; ++t)
        {
            for (int r = 0; r < strings; ++r)
            {
                const auto* x = model.noteAt (r, t);

                if (x != nullptr && x->begin == t)
                {
                    n->end = t - 1;
                    done = true;
                    break;
                }
            }
        }
    }

    model.riffer.riffModified();
    state.repaint();
}

//==============================================================================
void QNRiffGridCommands::clearSelection()
{
    state.selection.clear();
    state.selectionSnapshot.clear();
    // The riffer's startStep goes back to 0 together with the selection, before state.changed()
    // reports the new state.
    model.riffer.startStep = 0;
    state.repaint();
    state.changed();
}

// noteAt also finds a strum that began earlier and still covers the step, hence the comparison: a
// strum at 4-7 is returned for step 4 and not for 5.
QNRiffNote* QNRiffGridCommands::strumStartingAt (int step) const
{
    auto* strum = model.noteAt (QNRiffer::chordLane, step);
    return strum != nullptr && strum->begin == step ? strum : nullptr;
}

// With inGesture true the change is not reported through riffModified, which is then left to the
// caller.
void QNRiffGridCommands::deleteSelectedNotes (bool inGesture)
{
    auto& riffer = model.riffer;

    // Each note is removed by its id (what lies at its step may be another note).
    // A removal frees only that note and a chord's naming only moves ends, so
    // the other notes stay where they are meanwhile.
    for (const auto& [note, lane] : state.selection.resolveWithLanes (model))
    {
        // Looked up before the removal, because the note's begin cannot be read afterwards. The
        // strum then has its chord worked out again without that string note.
        auto* strum = model.isString (lane) ? model.noteAt (QNRiffer::chordLane, note->begin) : nullptr;

        riffer.removeNoteById (lane, note->id, false);

        if (strum != nullptr)
            riffer.setChord (strum, false);
    }

    clearSelection();

    if (! inGesture)
        riffer.riffModified();
}

void QNRiffGridCommands::selectAll()
{
    state.selection.clear();
    model.forEachNote ([this] (QNRiffNote& n, int) { state.selection.add (n.id); });
}

void QNRiffGridCommands::enlargeSelectedNotesWithChordNotes()
{
    const int strings = model.stringCount();

    for (const auto& [n, lane] : selectedWithLanes())
    {
        if (lane != QNRiffer::chordLane)
            continue;

        // Only string notes that begin with the strum count as its own; one that is merely still
        // held at that step stays out.
        for (int r = 0; r < strings; ++r)
            if (auto* x = model.noteAt (r, n->begin); x != nullptr && x->begin == n->begin)
                state.selection.add (x->id);
    }
}

// Number fields move by the difference between value and the first selected note, which keeps the
// notes' spacing: velocities 80 and 100 with value 90 become 90 and 110. With force, velocity is
// set to the value itself for each note. Choices such as articulation always take the value
// directly.
void QNRiffGridCommands::setAttribute (int attribute, int value, bool force)
{
    if (! state.enabled)
        return;

    const auto selected = selectedWithLanes();
    if (selected.empty())
        return;

    auto& riffer = model.riffer;
    const QNRiffNote first = *selected.front().first;
    const int strings = model.stringCount();

    auto fieldOf = [attribute] (const QNRiffNote& n) -> int
    {
        switch (attribute)
        {
            case QNRiffNote::Fret:         return n.fret;
            case QNRiffNote::Velocity:     return n.velocity;
            case QNRiffNote::OffVelocity:  return n.offVelocity;
            case QNRiffNote::VibratoRange: return n.vibrato;
            case QNRiffNote::Duration:     return n.duration;
            case QNRiffNote::StrumTime:    return n.strumTime;
            case QNRiffNote::ChordRoot:    return n.chordRoot;
            default:                       return 0;
        }
    };

    // Worked out once, before the loop changes the first note. Attributes that fieldOf does not
    // list do not use it.
    const int d = value - fieldOf (first);
    const int numChordTypes = (int) CHORD_TYPE_NAMES().size();
    const int numChordPositions = (int) CHORD_POS_NAMES().size();

    // Ids are kept because a pointer would dangle once a voicing removes its note.
    std::vector<std::pair<QNRiffNote::Id, int>> targets;
    for (const auto& [n, lane] : selected)
        targets.emplace_back (n->id, lane);

    for (const auto& [id, lane] : targets)
    {
        // Chord voicings written by an earlier note may have removed this one.
        auto* n = model.find (id);
        if (n == nullptr)
            continue;

        const bool isStrum = lane == QNRiffer::chordLane;

        switch (attribute)
        {
            case QNRiffNote::Fret:
                n->fret = juce::jlimit (0, maxFret, n->fret + d);
                // Strums and FX notes have lanes outside the strings, so the test must come before
                // the lane is used as an index.
                if (model.isString (lane))
                    state.lastFret[(size_t) lane] = n->fret;
                // A changed fret alters the chord of a strum beginning at the same step. Passing
                // false fits the chord to the strings; the chord attributes below pass true for
                // the opposite direction.
                if (auto* strum = strumStartingAt (n->begin))
                    riffer.setChord (strum, false);
                break;

            case QNRiffNote::Velocity:
                n->velocity = juce::jlimit (0, 127, force ? value : n->velocity + d);
                break;

            case QNRiffNote::OffVelocity:
                n->offVelocity = juce::jlimit (0, 127, n->offVelocity + d);
                break;

            case QNRiffNote::Articulation:
                // FX notes count their articulations in a separate list, so the upper limit
                // depends on the lane.
                n->articulation = lane == QNRiffer::fxLane ? juce::jlimit (0, riffer.getNumFxTypes() - 1, value)
                                                            : juce::jlimit (0, riffer.getNumArticulations() - 1, value);
                break;

            case QNRiffNote::LegatoType:
                n->legato = juce::jlimit (0, (int) QNRiffNote::legatoNames_.size() - 1, value);
                state.changed();
                break;

            case QNRiffNote::ExpressionPosition:
                n->expPos = juce::jlimit (1, 99, value);
                break;

            case QNRiffNote::VibratoRange:
            {
                const int before = n->vibrato;
                n->vibrato = juce::jlimit (0, 100, n->vibrato + d);
                // A repaint is asked for only when vibrato appears or vanishes: 0 to 10 repaints,
                // 10 to 20 does not.
                if ((before == 0) != (n->vibrato == 0))
                    state.repaint();
                break;
            }

            case QNRiffNote::VibratoType:
                // The note keeps no vibrato rate of its own (the riff file folds it into the
                // range): nothing to set.
                break;

            case QNRiffNote::BendType:
                n->setBendType (value);
                break;

            case QNRiffNote::Duration:
                n->duration = juce::jlimit (1, 100, n->duration + d);
                break;

            case QNRiffNote::StrumDirection:
                n->direction = value == 0;
                break;

            case QNRiffNote::StrumTime:
                n->strumTime = juce::jlimit (1, 1000, n->strumTime + d);
                break;

            case QNRiffNote::ChordRoot:
            case QNRiffNote::ChordType:
            case QNRiffNote::ChordPosition:
                if (! isStrum)
                    break;
                // The difference also works from a strum without a root: from -1, value 5 gives a
                // difference of 6 and lands on 5.
                if (attribute == QNRiffNote::ChordRoot)
                    n->chordRoot = juce::jlimit (0, 11, n->chordRoot + d);
                else if (attribute == QNRiffNote::ChordType)
                    n->chordType = juce::jlimit (0, numChordTypes - 1, value);
                else
                    n->chordPos = juce::jlimit (0, numChordPositions - 1, value);
                // Position 3 does not outlast a new root or type; it holds only until one of them
                // is set.
                if (attribute != QNRiffNote::ChordPosition && n->chordPos == 3)
                    n->chordPos = 0;
                riffer.setChord (n, true);
                break;

            default:
                break;
        }

        // A chord strum passes velocity, articulation and legato on to its string notes.
        if (isStrum && (attribute == QNRiffNote::Velocity || attribute == QNRiffNote::Articulation
                        || attribute == QNRiffNote::LegatoType))
        {
            if (auto* strum = model.find (id))
            {
                // The string notes that begin with the strum take its value even if they are not
                // selected themselves.
                for (int r = 0; r < strings; ++r)
                {
                    auto* x = model.noteAt (r, strum->begin);
                    if (x == nullptr || x->begin != strum->begin)
                        continue;
                    if (attribute == QNRiffNote::Velocity)
                        x->velocity = strum->velocity;
                    else if (attribute == QNRiffNote::Articulation)
                        x->articulation = juce::jlimit (0, riffer.getNumArticulations() - 1, strum->articulation);
                    else
                        x->legato = strum->legato;
                }
            }
        }
    }

    // A voicing may have removed selected string notes.
    state.selection.prune (model);
}

// Run this after the riff's content was exchanged. Ids that still name a note are kept, so a
// selection can survive an undo; the others are dropped, with 0 meaning no note.
void QNRiffGridCommands::riffReplaced()
{
    state.selection.prune (model);
    state.selectionSnapshot.prune (model);

    if (model.find (state.hoveredNote) == nullptr)
        state.hoveredNote = 0;
    if (model.find (state.pressedNote) == nullptr)
        state.pressedNote = 0;

    state.repaint();
    state.changed();
}

//==============================================================================
bool QNRiffGridCommands::isInterestedInFileDrag (const juce::StringArray& files) const
{
    // Only the first file decides, and it is also the only one that filesDropped imports.
    return ! model.riffer.playing.load() && ! files.isEmpty() && gridHasMidiExtension (files[0]);
}

void QNRiffGridCommands::fileDragMove (int x, int y)
{
    const int perMeasure = model.stepsPerMeasure();
    // Positions left of the grid or past its last step give -1. With 16 steps per measure, an x at
    // step 20 gives measure 1. Testing perMeasure first also keeps the division from dividing by
    // zero.
    const int measure = x >= 0 && x < QNRiffGridModel::stepWidth * model.stepCount() && perMeasure > 0
                            ? x / (QNRiffGridModel::stepWidth * perMeasure)
                            : -1;
    // The chord-strum lane starts below the FX lane, at rowHeight + 117.
    const int lane = y >= model.rowHeight() + QNRiffGridModel::fxTop ? QNRiffer::chordLane
                     : y < QNRiffGridModel::rulerBottom               ? -1
                                                                      : 0;

    // Drag moves come in a stream, so a repaint is asked for only when the target changes.
    if (measure != state.dropMeasure || lane != state.dropLane)
    {
        state.dropMeasure = measure;
        state.dropLane = lane;
        state.repaint();
    }
}

void QNRiffGridCommands::fileDragExit()
{
    state.dropMeasure = -1;
    state.dropLane = -1;
}

void QNRiffGridCommands::filesDropped (const juce::StringArray& files, int x, int y)
{
    // The target is worked out from the drop position itself and copied to locals, because
    // fileDragExit clears it.
    fileDragMove (x, y);
    const int measure = state.dropMeasure;
    const int lane = state.dropLane;
    fileDragExit();
    state.repaint();

    // Playback is tested again, as it may have started since the drag was accepted. A measure or
    // lane of -1 means the drop missed the grid or hit the ruler.
    if (! state.enabled || model.riffer.playing.load() || measure < 0 || lane < 0 || files.isEmpty()
        || ! gridHasMidiExtension (files[0]) || model.riff() == nullptr)
        return;

    const auto result = host.importMidiFile (juce::File (files[0]), measure, lane == QNRiffer::chordLane);

    // A failed import ends here, so no change is reported and the host is not told of a new riff.
    if (result.failed())
    {
        QNPrompt::getCurrent().showMessage (juce::translate ("MIDI Import"), result.getErrorMessage(), {});
        return;
    }

    // The riff before the drop stays one undo step away.
    model.riffer.riffModified();
    riffReplaced();
    host.riffReplaced();
}
