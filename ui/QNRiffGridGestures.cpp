/*
 * Turns mouse, modifier and key events on the riff grid into edits. Each pointer event first
 * settles the hovered cell and note, then the effective tool; a press freezes that tool for the
 * gesture, and the drag is routed by it to a value, length, move or band drag. State between
 * events lives in the shared QNRiffGridState, where notes are held by id, since an edit may remove
 * or replace them. Releasing the mouse ends the gesture and hands the riff over for an undo step
 * if it differs from the history. Stops held at the press must be released by mouseUp, so each
 * press needs its release.
 */
#include "QNRiffGridGestures.h"

#include "QNRiffGridTools.h"

#include <algorithm>

using Tools = QNRiffGridTools;

namespace
{
// Vertical pixels per unit of a value drag: 45 pixels up give 45 / 20 = 2 units, or 45 / 4 = 11
// with the fine modifier.
constexpr int gridValueUnit = 20;
constexpr int gridFineValueUnit = 4;
// Pixels from a note's left edge that count as its start: a press there drags the begin, one
// further right leaves the begin alone.
constexpr int gridGrabWidth = 11;
} // namespace

//==============================================================================
void QNRiffGridGestures::updateHover (juce::Point<int> p)
{
    const int steps = model.stepCount();
    const int w = QNRiffGridModel::stepWidth;

    // While a note is pressed the hover cell belongs to the gesture.
    if (! state.noteGesture)
    {
        const bool inside = p.x >= 0 && p.x < w * steps && p.y >= QNRiffGridModel::rulerBottom
                            && p.y < model.rowHeight() + QNRiffGridModel::fxTop + 12;
        if (inside)
        {
            state.hoverStep = model.stepAt (p.x);
            state.hoverRow = model.laneAt (p.y);
        }
        else
        {
            // Step -1 means no cell; mouseDown and the note lookup below test hoverStep for it.
            state.hoverStep = state.hoverRow = -1;
        }
        state.repaint();
    }

    const auto* hovered = state.hoverStep >= 0 ? model.noteAt (state.hoverRow, state.hoverStep) : nullptr;
    state.hoveredNote = hovered != nullptr ? hovered->id : 0;

    // The body begins one pixel past the grab zone. The end is an inclusive step, so the limit is
    // measured from the left edge of the last step. With no note hovered the flag keeps its old
    // value, which is why checkEditToolState passes overNote along with it.
    if (hovered != nullptr)
        state.hoverInBody = p.x > w * hovered->begin + gridGrabWidth && p.x < w * hovered->end + 22;
}

void QNRiffGridGestures::mouseMove (juce::Point<int> p, const EditModifiers& mods)
{
    if (! state.enabled)
        return;

    state.mods = mods;
    // The hover comes first: the tool choice depends on hoveredNote and hoverInBody.
    updateHover (p);
    checkEditToolState();
}

void QNRiffGridGestures::mouseExit (juce::Point<int> p, const EditModifiers& mods)
{
    // Ends a gesture still under way as a release would. mouseUp finishes with a hover update of
    // its own, so the hover has to be cleared after it.
    mouseUp (p, mods);
    state.hoverStep = state.hoverRow = -1;
    state.hoveredNote = 0;
    state.repaint();
}

// Pressing or releasing a modifier can change the tool while the pointer rests, so the tool is
// chosen again from the last known hover.
void QNRiffGridGestures::modifierKeysChanged (const EditModifiers& mods)
{
    state.mods = mods;
    checkEditToolState();
}

void QNRiffGridGestures::checkEditToolState()
{
    // Looked up by id, so a hovered note that was removed since the last move counts as no note.
    const bool overNote = model.find (state.hoveredNote) != nullptr;
    const int tool = Tools::effectiveTool (state.chosenTool, state.mods, overNote, state.hoverInBody);

    // Listeners hear of the tool only when it really changes, not at every mouse move.
    if (tool != state.effectiveTool)
    {
        state.effectiveTool = tool;
        state.requests.toolChanged = true;
        state.requests.menuStale = true;
        state.changed();
    }
}

//==============================================================================
void QNRiffGridGestures::mouseDown (juce::Point<int> p, const EditModifiers& mods, int clicks, bool rightButton)
{
    if (! state.enabled)
        return;

    state.mods = mods;

    if (clicks == 2 && ! rightButton)
    {
        // A double click uses the hover left by the previous event; the normal press path below,
        // with its own hover update, is skipped.
        pressDouble (mods);
        return;
    }

    // Must run before gestureTool is taken: it brings the hover and the effective tool up to date
    // for this very position.
    mouseMove (p, mods);
    state.downPosition = p;
    // The drag follows this copy, so a modifier pressed or released halfway changes effectiveTool
    // but not the kind of drag.
    state.gestureTool = state.effectiveTool;
    state.gestureCreatedNote = false;
    // A cell bandDrag cannot produce, as it limits the step to 0 or more; the first drag event
    // therefore always computes the selection.
    state.lastBandCell = { -1, -1 };
    // The riff handed over at the end of the gesture stops the notes it removed.
    model.riffer.holdStops (true);

    if (rightButton)
    {
        // With nothing selected, the note under the pointer becomes the target of the menu's
        // commands. An existing selection is kept, even when another note is under the pointer.
        if (auto* hovered = model.find (state.hoveredNote); hovered != nullptr && state.selection.empty())
            state.selection.add (hovered->id);

        state.requests.menuStale = true;
        if (showContextMenu)
            showContextMenu();
        state.repaint();
        state.changed();
        return;
    }

    if (state.hoverStep < 0)
    {
        keepOrClearSelection (mods);
        state.repaint();
        state.changed();
        return;
    }

    if (state.effectiveTool == Tools::draw)
    {
        pressDraw (p, mods);
        return;
    }

    if (auto* hovered = model.find (state.hoveredNote))
    {
        pressNote (*hovered, p, mods);
        return;
    }

    pressEmpty (mods);
}

// With the command modifier the present selection becomes the base on which bandDrag toggles
// notes. Without it, clearSelection empties both the selection and that base.
void QNRiffGridGestures::keepOrClearSelection (const EditModifiers& mods)
{
    if (mods.command)
        state.selectionSnapshot = state.selection;
    else
        commands.clearSelection();
}

void QNRiffGridGestures::pressEmpty (const EditModifiers& mods)
{
    if (! state.selection.empty())
        keepOrClearSelection (mods);

    state.repaint();
    state.changed();
}

QNRiffNote* QNRiffGridGestures::createNoteAtHover (const EditModifiers& mods)
{
    auto& riffer = model.riffer;
    const int lane = state.hoverRow;
    // A new string note takes the fret remembered for its lane, which pressNote updates whenever a
    // string note is pressed. Other lanes have no fret and pass -1.
    const int fret = model.isString (lane) ? state.lastFret[(size_t) lane] : -1;
    auto* note = riffer.addNote (state.hoverStep, lane, fret, riffer.insertVelocity.load(), true);

    if (note == nullptr)
        return nullptr;

    // The begin is compared because a strum found at this step may have started earlier; such a
    // strum is left as it is.
    if (note->kind == 0)
        if (auto* strum = model.noteAt (QNRiffer::chordLane, note->begin); strum != nullptr && strum->begin == note->begin)
            riffer.setChord (strum, false);

    // A chord strum drawn with the fine modifier strums up.
    note->direction = ! mods.fine;
    // Tells valueDrag that a new note is a change in itself, even if the pointer comes back to the
    // height of the press.
    state.gestureCreatedNote = true;
    return note;
}

// Adds a note on an empty cell with the select tool and starts a note gesture on it, so that
// holding the button and dragging goes on with the new note.
void QNRiffGridGestures::pressDouble (const EditModifiers& mods)
{
    if (state.effectiveTool != Tools::select || state.hoverStep < 0 || model.find (state.hoveredNote) != nullptr)
        return;

    // This path returns before mouseDown takes its hold, so the hold is taken here; mouseUp
    // releases it, also when no note could be added.
    model.riffer.holdStops (true);
    commands.clearSelection();

    auto* note = createNoteAtHover (mods);
    if (note == nullptr)
        return;

    state.selection.add (note->id);
    state.noteGesture = true;
    state.pressedNote = note->id;
    state.pressedNoteCopy = *note;
    state.gestureTool = state.effectiveTool;
    audition.noteFeedBack (*note);
    state.modified = true;
    state.repaint();
}

// Draws a new note, or takes hold of the one already under the pointer. Only a new note marks the
// riff as modified here; for an existing one that is left to the drag.
void QNRiffGridGestures::pressDraw (juce::Point<int> p, const EditModifiers& mods)
{
    commands.clearSelection();

    auto* note = model.find (state.hoveredNote);

    if (note == nullptr)
    {
        note = createNoteAtHover (mods);
        if (note == nullptr)
            return;
        audition.noteFeedBack (*note);
        state.modified = true;
    }

    state.hoverInBody = false;
    // Wherever the note was touched, a drag with the draw tool moves its end, not its begin.
    state.grabbedAtStart = false;
    state.noteGesture = true;
    state.pressedNote = note->id;
    state.pressedNoteCopy = *note;
    state.pressedNoteCopy.string = laneOf (*note);
    state.pressX = p.x;
    state.pressY = p.y;
    state.selection.add (note->id);
    state.repaint();
    state.changed();
}

void QNRiffGridGestures::pressNote (QNRiffNote& note, juce::Point<int> p, const EditModifiers& mods)
{
    const auto id = note.id;
    state.grabbedAtStart = p.x <= QNRiffGridModel::stepWidth * note.begin + gridGrabWidth;

    if (mods.command)
    {
        // A command press adds an unselected note. It removes a selected one with the select tool
        // alone, and only if another stays, so it cannot empty the selection.
        if (! state.selection.contains (id))
            state.selection.add (id);
        else if (state.effectiveTool == Tools::select && state.selection.size() >= 2)
            state.selection.remove (id);
    }
    else if (! (state.selection.contains (id) && state.selection.size() > 1))
    {
        // Reached when the note is not part of a larger selection. Pressing a member of a group
        // skips this and keeps the group, so that it can be dragged as a whole.
        commands.clearSelection();
        state.selection.add (id);
    }

    state.noteGesture = true;
    state.pressedNote = id;
    state.pressedNoteCopy = note;
    // In the copy, string holds the lane for every kind of note; moveDrag compares it with lanes
    // and measures the lane offset from it.
    state.pressedNoteCopy.string = laneOf (note);

    if (note.kind == 0 && model.isString (state.hoverRow))
        state.lastFret[(size_t) state.hoverRow] = note.fret;

    state.pressX = p.x;
    state.pressY = p.y;

    switch (state.effectiveTool)
    {
        // Erasing records its own undo step, so modified stays unset. The pressed id then finds no
        // note, and mouseDrag does nothing for the rest of the gesture.
        case Tools::erase: commands.deleteSelectedNotes (false); break;
        case Tools::split: split(); break;
        case Tools::glue:  glue(); break;
        default:           break;
    }

    if (host.isAuditionOn() && (state.effectiveTool == Tools::select || state.effectiveTool == Tools::move))
        if (auto* n = pressed())
            audition.noteFeedBack (*n);

    state.repaint();
    state.changed();
}

// Cuts the selected notes at the hovered step: a note on steps 4 to 9 cut at 7 becomes 4 to 6 and
// 7 to 9. The left part keeps its id, and the selection passes to the right part.
void QNRiffGridGestures::split()
{
    auto& riffer = model.riffer;
    const int s = state.hoverStep;
    const int strings = model.stringCount();

    auto splitNote = [&] (QNRiffNote& n, int lane, bool withChord) -> QNRiffNote*
    {
        // Copied before the cut, as the right part needs the uncut end.
        const QNRiffNote whole = n;
        // Shortened first, so that step s is free when the right part is added there.
        n.end = s - 1;
        auto* right = riffer.addNote (s, lane, whole.fret, whole.velocity, withChord);
        if (right != nullptr)
        {
            right->takeFieldsOf (whole);
            // Set after takeFieldsOf, which brings the begin of the whole note along.
            right->begin = s;
        }
        return right;
    };

    // Ids are collected instead of pointers because the loop adds notes to the riff; each note is
    // looked up again on its turn.
    std::vector<std::pair<QNRiffNote::Id, int>> targets;
    for (const auto& [n, lane] : commands.selectedWithLanes())
        targets.emplace_back (n->id, lane);

    for (const auto& [id, lane] : targets)
    {
        auto* n = model.find (id);
        // The cut must leave at least one step on each side: a note on 4 to 9 can be cut at 5 to
        // 9, but not at 4.
        if (n == nullptr || ! (n->begin < s && s <= n->end))
            continue;

        const int begin = n->begin;
        auto* right = splitNote (*n, lane, false);
        if (right == nullptr)
            continue;

        if (lane == QNRiffer::chordLane)
        {
            // Splitting a strum also splits the string notes found at its begin. One that this
            // loop has already cut ends at s - 1 and fails the test below, so it is not cut twice.
            for (int r = 0; r < strings; ++r)
            {
                auto* x = model.noteAt (r, begin);
                if (x == nullptr || ! (x->begin < s && s <= x->end))
                    continue;
                const auto xid = x->id;
                if (auto* xr = splitNote (*x, r, true))
                    state.selection.replace (xid, xr->id);
            }
        }

        state.selection.replace (id, right->id);
        state.modified = true;
    }
}

// Joins notes string by string; notes on the FX and chord lanes are left alone. One selected note
// absorbs the next on its string, several merge into the earliest.
void QNRiffGridGestures::glue()
{
    auto& riffer = model.riffer;
    const int steps = model.stepCount();
    const auto selected = commands.selectedWithLanes();

    for (int r = 0; r < model.stringCount(); ++r)
    {
        std::vector<QNRiffNote::Id> onLane;
        for (const auto& [n, lane] : selected)
            if (lane == r)
                onLane.push_back (n->id);

        // The ids leave the selection before their notes are removed; the glued note ends up
        // unselected too.
        for (auto id : onLane)
            state.selection.remove (id);

        if (onLane.size() == 1)
        {
            auto* n = model.find (onLane.front());
            if (n == nullptr)
                continue;

            // Looks across any gap for the next note: 2 to 3 followed by 6 to 8 becomes 2 to 8.
            // With no later note nothing changes.
            for (int t = n->end + 1; t < steps; ++t)
            {
                if (auto* x = model.noteAt (r, t))
                {
                    // Read the end first, then remove that very note.
                    const int end = x->end;
                    riffer.removeNoteById (r, x->id, true);
                    n->end = end;
                    break;
                }
            }
        }
        else if (onLane.size() >= 2)
        {
            QNRiffNote* survivor = nullptr;
            int lastEnd = 0;
            for (auto id : onLane)
            {
                auto* n = model.find (id);
                if (n == nullptr)
                    continue;
                // The earliest begin decides, not the selection order: 8 to 10, 2 to 3 and 5 to 5
                // become one note on 2 to 10.
                if (survivor == nullptr || n->begin < survivor->begin)
                    survivor = n;
                lastEnd = std::max (lastEnd, n->end);
            }

            if (survivor == nullptr)
                continue;

            const auto keep = survivor->id;
            for (auto id : onLane)
                if (id != keep)
                    riffer.removeNoteById (r, id, true);

            if (auto* s = model.find (keep))
                s->end = lastEnd;
        }
    }

    // Set even if nothing was joined; mouseUp compares the riff with the history and records no
    // step when they are equal.
    state.modified = true;
}

//==============================================================================
void QNRiffGridGestures::mouseDrag (juce::Point<int> p, const EditModifiers& mods, bool draggedSincePress)
{
    if (! draggedSincePress || ! state.enabled)
        return;

    state.mods = mods;

    if (state.noteGesture)
    {
        // A gesture whose note went at the press (erase, glue) does nothing more.
        if (pressed() == nullptr)
            return;

        // Taken as changed at first; the drag methods below clear the flag again when the note is
        // back at its starting point.
        state.modified = true;

        switch (state.gestureTool)
        {
            case Tools::select:
                // True means the pointer has not yet covered a whole unit, so the scroll request
                // and repaint are skipped as well.
                if (state.hoverInBody && valueDrag (p, mods))
                    return;
                break;
            case Tools::draw:
                valueDrag (p, mods);
                lengthDrag (p, mods);
                break;
            case Tools::lengthDrag: lengthDrag (p, mods); break;
            case Tools::move:       moveDrag (p, false); break;
            case Tools::copyMove:   moveDrag (p, true); break;
            default:                break;
        }
    }
    else if (state.gestureTool != Tools::draw)
    {
        bandDrag (p);
    }

    state.requests.scroll = true;
    state.requests.scrollX = p.x;
    state.repaint();
}

// Dragging up raises the value, down lowers it. The first selected note's lane picks the
// attribute, and setAttribute gives that note the new value while the others keep their spacing.
bool QNRiffGridGestures::valueDrag (juce::Point<int> p, const EditModifiers& mods)
{
    const int unit = mods.fine ? gridFineValueUnit : gridValueUnit;
    // The division drops the fraction toward zero, so up to 19 pixels either way are 0 units. From
    // pressY 200 to y 155 gives 2 units: fret 5 becomes 7.
    const int units = (state.pressY - p.y) / unit;
    const bool selectTool = state.gestureTool == Tools::select;

    if (p.y == state.downPosition.y && ! state.gestureCreatedNote)
        state.modified = false;

    if (units == 0 && selectTool)
        return true;

    if (units != 0)
    {
        const auto selected = commands.selectedNotes();

        if (! selected.empty())
        {
            const QNRiffNote first = *selected.front();
            const int lane = laneOf (*selected.front());

            if (lane == QNRiffer::fxLane)
            {
                commands.setAttribute (QNRiffNote::Articulation, first.articulation + units, false);
            }
            else if (lane == QNRiffer::chordLane)
            {
                commands.setAttribute (QNRiffNote::ChordRoot, first.chordRoot + units, false);
            }
            else
            {
                // The sounding note is stopped before its fret changes, while it still describes
                // the pitch that was started.
                if (auto* n = pressed())
                    audition.noteFeedBackOff (n);
                commands.setAttribute (QNRiffNote::Fret, first.fret + units, false);
            }

            if (const auto now = commands.selectedNotes(); ! now.empty())
                audition.noteFeedBack (*now.front());
        }

        // The next event measures from here, since the units were already applied. Below one unit
        // pressY stays put, so a slow drag still adds up.
        state.pressY = p.y;
    }

    state.changed();
    return false;
}

// Changes the begin or the end of the selected notes by the same number of steps. The notes are
// checked before the first is changed, so one that does not fit holds back the whole group.
void QNRiffGridGestures::lengthDrag (juce::Point<int> p, const EditModifiers& mods)
{
    auto* pressedNote = pressed();
    if (pressedNote == nullptr)
        return;

    const int pressedLane = laneOf (*pressedNote);

    // The fine modifier turns the length drag of a string note into a duration drag.
    if (mods.fine && model.isString (pressedLane))
    {
        // Two pixels make one unit: 10 pixels to the right add 5 to the first note's duration.
        if (const auto selected = commands.selectedNotes(); ! selected.empty())
            commands.setAttribute (QNRiffNote::Duration, selected.front()->duration + (p.x - state.pressX) / 2, false);
        state.pressX = p.x;
        state.changed();
        return;
    }

    const int steps = model.stepCount();
    if (p.x < -33)
        return;
    const int step = p.x / QNRiffGridModel::stepWidth;
    if (step >= steps)
        return;

    const auto& copy = state.pressedNoteCopy;

    if (state.grabbedAtStart && step <= pressedNote->end)
    {
        // Measured from the current begin, not the one at the press: with the begin at 4 and the
        // pointer on step 2, every selected note begins 2 steps earlier.
        const int delta = step - pressedNote->begin;
        if (step == copy.begin)
            state.modified = false;

        // Brings in the string notes that start with a selected strum, so the chord keeps its
        // common start.
        commands.enlargeSelectedNotesWithChordNotes();
        const auto selected = commands.selectedWithLanes();

        for (const auto& [s, lane] : selected)
        {
            const int newBegin = s->begin + delta;
            // A note keeps at least one step and cannot begin before the riff.
            if (newBegin < 0 || newBegin > s->end)
                return;
            for (int t = newBegin; t <= s->end - 1; ++t)
                if (auto* x = model.noteAt (lane, t); x != nullptr && x != s)
                    return;
        }

        for (const auto& [s, lane] : selected)
            s->begin += delta;
        return;
    }

    if (step < pressedNote->begin || state.grabbedAtStart)
        return;

    const int d = step - pressedNote->end;
    // The draw tool is left out because it may have created the note or changed its value in the
    // same drag, so an unchanged end does not mean an unchanged riff.
    if (state.gestureTool != Tools::draw && step == copy.end)
        state.modified = false;

    commands.enlargeSelectedNotesWithChordNotes();
    const auto selected = commands.selectedWithLanes();
    bool fits = true;

    for (const auto& [s, lane] : selected)
    {
        const int newEnd = s->end + d;
        if (newEnd < s->begin)
        {
            fits = false;
            break;
        }
        for (int t = s->begin + 1; t <= newEnd && fits; ++t)
            if (auto* x = model.noteAt (lane, t); x != nullptr && x != s)
                fits = false;
        if (! fits)
            break;
    }

    if (fits)
    {
        // A note that ends later than the pressed one stops at the riff's last step.
        for (const auto& [s, lane] : selected)
            s->end = std::min (s->end + d, steps - 1);
    }
    else if (d < 0 && pressedLane == QNRiffer::chordLane && pressedNote->end + d >= pressedNote->begin)
    {
        // A strum may shrink alone when the group cannot follow. With the strum on 4 to 9, a
        // string note on 4 to 5 and d = -3, the string note would end at 2, before its begin, so
        // just the strum shrinks, to 4 to 6.
        pressedNote->end += d;
    }
}

// Each move to a new cell deletes the selected notes and rebuilds them from the copies taken at
// the start of the drag, so a length cut short by a neighbour comes back further on.
void QNRiffGridGestures::moveDrag (juce::Point<int> p, bool copy)
{
    auto& riffer = model.riffer;
    const int steps = model.stepCount();
    const int w = QNRiffGridModel::stepWidth;

    if (p.x >= w * steps)
        return;

    auto* pressedNote = pressed();
    if (pressedNote == nullptr)
        return;

    const auto& c = state.pressedNoteCopy;
    const int step = model.stepAt (p.x);
    const int lane = model.laneAt (p.y);
    const bool stringNote = pressedNote->kind == 0;
    const int top = model.topString();
    // String notes land on a string: the FX and chord-strum lanes stand for the lowest.
    const int mappedLane = stringNote ? (model.isString (lane) ? lane : 0) : lane;

    // The hover cell holds the last place applied (see the end of this method), so moving within
    // one cell does no work.
    if (step == state.hoverStep && mappedLane == state.hoverRow)
        return;

    if (state.dragCopies.empty())
    {
        commands.enlargeSelectedNotesWithChordNotes();
        for (const auto& [n, lane] : commands.selectedWithLanes())
        {
            state.dragCopies.push_back (*n);
            state.dragCopies.back().string = lane;
        }
        // When copying, the originals leave the selection and so escape the deletion below; later
        // events delete the copies placed before.
        if (copy)
            commands.clearSelection();
    }

    if (lane == c.string && step == c.begin)
        state.modified = false;

    // Offsets count from the place at the press, as the copies do, not from the last event.
    const int stepOffset = step - c.begin;
    int laneOffset = stringNote ? mappedLane - c.string : 0;

    auto targetLane = [&laneOffset] (const QNRiffNote& d) { return d.kind == 0 ? d.string + laneOffset : d.string; };

    // The check: every copy lands inside the riff, on a free cell or on a note being moved.
    for (int pass = 0, i = 0; i < (int) state.dragCopies.size(); ++i)
    {
        const auto& d = state.dragCopies[(size_t) i];
        const int r = targetLane (d);

        if (d.kind == 0 && (r < 0 || r > top) && pass++ < 16)
        {
            // A string note that would leave the strings limits the offset for the whole group,
            // and the check starts over with it. With a top string of 5, notes on strings 4 and 2
            // and an offset of 3, the offset becomes 1 and they land on 5 and 3.
            laneOffset = r < 0 ? -d.string : top - d.string;
            i = -1;
            continue;
        }

        // Only the begin has to lie inside the riff; a length that runs past its end is cut when
        // the note is grown below.
        const int b = d.begin + stepOffset;
        if (b < 0 || b > steps - 1)
            return;

        if (auto* x = model.noteAt (r, b); x != nullptr && ! state.selection.contains (x->id))
            return;
    }

    // Copied because the deletion takes the pressed note away, while its sound may still have to
    // be stopped afterwards.
    const QNRiffNote before = *pressedNote;
    const int beforeLane = laneOf (*pressedNote);
    commands.deleteSelectedNotes (true);

    for (const auto& d : state.dragCopies)
    {
        const int r = targetLane (d);
        const int b = d.begin + stepOffset;
        auto* n = riffer.addNote (b, r, -1, -1, false);
        if (n == nullptr)
            continue;

        n->takeFieldsOf (d);
        // The note starts with one step and grows to its old length, stopping at the riff's end or
        // a note in the way. A note on 4 to 7 moved to 10, with another at 12, becomes 10 to 11.
        n->begin = n->end = b;
        n->string = r;

        for (int grown = 0; grown < d.end - d.begin && n->end < steps - 1; ++grown)
        {
            if (auto* x = model.noteAt (r, n->end + 1))
            {
                const bool movedAway = ! copy && std::any_of (state.dragCopies.begin(), state.dragCopies.end(),
                    [x, r] (const QNRiffNote& o) { return o.begin == x->begin && o.end == x->end && o.string == r; });
                if (! movedAway)
                    break;
            }
            ++n->end;
        }

        if (d.kind == 0)
        {
            // The pitch stays: the fret moves by the interval between the strings.
            const auto* open = riffer.openStringNotes;
            // With open strings at 45 and 40, fret 2 on the first becomes 45 + 2 - 40 = 7 on the
            // second.
            int fret = open[d.string] + d.fret - open[r];
            if (fret < 0 || fret > 21)
            {
                // Out of range, the note keeps its name but changes octave; adding 12 makes the
                // remainder positive. Toward higher lanes the lowest such fret is taken (-3 gives
                // 9), toward lower lanes the highest up to 21 (24 gives 0 + 12 = 12).
                const int pitchClass = ((fret % 12) + 12) % 12;
                if (laneOffset > 0)
                    fret = pitchClass;
                else if (laneOffset < 0)
                    fret = pitchClass + 12 * ((21 - pitchClass) / 12);
            }
            n->fret = fret;
        }

        if (! state.selection.holdsPlace (model, n->begin, r))
            state.selection.add (n->id);

        // The note pressed at first was deleted and built anew, so the gesture must take over the
        // new id; otherwise the next drag event would find no pressed note.
        if (d.begin == c.begin && d.end == c.end && d.string == c.string)
            state.pressedNote = n->id;
    }

    auto* now = pressed();

    // Moving along the same lane plays nothing new; only a change of lane stops the old sound and
    // starts the new one.
    if (now != nullptr && laneOf (*now) != beforeLane)
    {
        audition.noteFeedBackOff (&before);
        audition.noteFeedBack (*now);
    }

    if (now != nullptr && now->begin == c.begin && laneOf (*now) == c.string)
        state.modified = false;

    state.hoverStep = step;
    state.hoverRow = mappedLane;
}

void QNRiffGridGestures::bandDrag (juce::Point<int> p)
{
    const auto from = state.downPosition;
    auto band = juce::Rectangle<int>::leftTopRightBottom (std::min (from.x, p.x), std::min (from.y, p.y),
                                                          std::max (from.x, p.x), std::max (from.y, p.y));
    state.bandRect = band.getIntersection ({ 0, 0, std::max (0, state.width - 1), std::max (0, state.height - 1) });

    auto cellOf = [this] (juce::Point<int> q) { return juce::Point<int> (std::max (0, model.stepAt (q.x)), model.laneAt (q.y)); };
    const auto a = cellOf (from);
    const auto b = cellOf (p);

    // The rectangle above follows each event, but the selection is computed again only when the
    // pointer enters another cell.
    if (b == state.lastBandCell)
        return;
    state.lastBandCell = b;

    const int fx = QNRiffer::fxLane, chord = QNRiffer::chordLane;
    std::vector<int> lanes;
    const bool aString = model.isString (a.y), bString = model.isString (b.y);

    if (! aString && ! bString)
    {
        if (a.y == fx || b.y == fx)
            lanes.push_back (fx);
        if (a.y == chord || b.y == chord)
            lanes.push_back (chord);
    }
    else if (aString && bString)
    {
        for (int s = std::min (a.y, b.y); s <= std::max (a.y, b.y); ++s)
            lanes.push_back (s);
    }
    else
    {
        // A band from a string to one of the other lanes takes the strings from 0 up to that
        // string and the FX lane, and the chord lane only if it was reached: string 2 to the chord
        // lane gives 0, 1, 2, FX and chord.
        const int s = aString ? a.y : b.y;
        const int other = aString ? b.y : a.y;
        for (int r = 0; r <= s; ++r)
            lanes.push_back (r);
        lanes.push_back (fx);
        if (other == chord)
            lanes.push_back (chord);
    }

    // Every pass starts from the selection at the press, so notes the band no longer covers return
    // to their earlier state, and notes selected before are deselected under it.
    state.selection = state.selectionSnapshot;
    state.selection.prune (model);

    const int lo = std::min (a.x, b.x), hi = std::max (a.x, b.x);
    for (int lane : lanes)
    {
        for (int t = lo; t <= hi;)
        {
            if (auto* x = model.noteAt (lane, t))
            {
                state.selection.toggle (x->id);
                // Jumps past the note's end, as a second hit would toggle it back: after a note on
                // 2 to 5 the search goes on at 6.
                t = std::max (t + 1, x->end + 1);
            }
            else
            {
                ++t;
            }
        }
    }

    state.changed();
}

//==============================================================================
void QNRiffGridGestures::mouseUp (juce::Point<int> p, const EditModifiers& mods)
{
    if (! state.enabled)
    {
        // Released even while editing is off, since it may have been switched off after the press.
        model.riffer.holdStops (false);
        return;
    }

    state.mods = mods;
    auto& riffer = model.riffer;

    if (state.noteGesture)
    {
        if (host.isAuditionOn())
        {
            const auto* n = pressed();
            if (n != nullptr && laneOf (*n) == QNRiffer::fxLane)
                audition.fxNoteOff (*n);
            else
                audition.noteFeedBackOff (nullptr);
        }

        // An empty list makes the next moveDrag take fresh copies.
        state.dragCopies.clear();
        state.noteGesture = false;
        state.pressedNote = 0;
    }
    else
    {
        state.bandRect = {};
        if (! mods.command)
            state.selectionSnapshot.clear();
    }

    // Playback starts at the first note in selection order, which need not be the earliest in the
    // riff.
    if (const auto selected = commands.selectedNotes(); ! selected.empty())
        riffer.startStep = selected.front()->begin;

    state.requests.menuStale = true;

    if (state.modified)
    {
        state.modified = false;
        // A gesture that left the riff as it was (a refused or too short drag) makes no step.
        const auto current = riffer.getHistorySnapshot();
        if (current == nullptr || ! (*current == *model.riff()))
            riffer.riffModified();
    }

    // Released after riffModified, so the changed riff is handed over while the stops are still
    // held.
    riffer.holdStops (false);
    // With the gesture over, the hover follows the pointer again and the tool is chosen for the
    // riff as it is now.
    mouseMove (p, mods);
}

//==============================================================================
void QNRiffGridGestures::menuChosen (int itemId)
{
    if (itemId >= -99 && itemId <= 99)
    {
        commands.editOperation (itemId);
    }
    else
    {
        // Numbers outside -99 to 99 choose a tool by their last two digits: 103 selects tool 3.
        state.chosenTool = itemId % 100;
        checkEditToolState();
    }

    state.repaint();
    state.changed();
}

bool QNRiffGridGestures::keyPressed (const juce::KeyPress& key, const EditModifiers& mods)
{
    using C = QNRiffGridCommands;
    const int code = key.getKeyCode();
    const bool deleteKey = code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey;
    // Upper case on both sides, so the shortcuts work whichever case the key code has.
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code);

    state.mods = mods;

    if (deleteKey && ! mods.command)
    {
        if (! state.selection.empty() && state.enabled)
        {
            commands.deleteSelectedNotes (false);
            state.repaint();
        }
    }
    else if (mods.command && letter == 'A')
    {
        if (state.enabled)
        {
            commands.selectAll();
            state.repaint();
        }
        state.changed();
    }
    else if (mods.command && (letter == 'C' || letter == 'D' || letter == 'V' || letter == 'X'))
    {
        // No check of enabled here: editOperation itself does nothing while editing is off.
        commands.editOperation (letter == 'C' ? C::Copy : letter == 'D' ? C::Duplicate : letter == 'V' ? C::Paste : C::Cut);
    }
    else if (mods.command && letter == 'Z')
    {
        if (state.enabled)
        {
            commands.editOperation (mods.shift ? C::Redo : C::Undo);
            state.repaint();
        }
        state.changed();
    }
    else if (mods.command && deleteKey)
    {
        commands.editOperation (C::ClearAll);
    }
    else
    {
        // A negative result means the key stands for no tool, and the chosen one stays. The tool
        // is checked in either case, because the modifiers were just updated.
        if (const int tool = Tools::toolForKey (key); tool >= 0)
            state.chosenTool = tool;
        checkEditToolState();
    }

    // False for handled keys too, so JUCE goes on offering the key to other components.
    return false;
}
