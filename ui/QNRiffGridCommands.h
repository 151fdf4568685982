#pragma once

#include "QNRiffGridAudition.h"
#include "QNRiffGridHost.h"
#include "QNRiffGridModel.h"
#include "QNRiffGridState.h"

/** The riff grid's commands: undo and redo, the clipboard (cut, copy,
    duplicate, paste; the grid's own, never the system's), delete, clear all,
    new riff, select all, legato and restrict; the note attribute setter; the
    selection routines; and the import of a MIDI file dropped on the grid.

    Each command that changes the riff ends in one undo step of the riffer
    (riffModified) or, for a new riff, restarts the history; copy and select
    all make none. A refused command plays the host's alert sound.

    Threading: message thread. */
class QNRiffGridCommands
{
public:
    /** The commands; the number is also the context menu's item id. */
    enum EditOperation
    {
        Undo = 1,
        Redo,
        Cut,
        Copy,
        Duplicate,
        Paste,
        DeleteNotes,
        ClearAll,
        NewRiff,
        SelectAll,
        Legato,
        Restrict
    };

    /** The highest fret setAttribute gives. */
    static constexpr int maxFret = 22;

    QNRiffGridCommands (QNRiffGridModel& model, QNRiffGridState& state, QNRiffGridAudition& audition,
                        QNRiffGridHost& host) noexcept
        : model (model), state (state), audition (audition), host (host) {}

    /** Runs a command; other numbers (0 is a dismissed menu) only repaint. Nothing
        while editing is off. */
    void editOperation (int op);

    /** The menu text of a command (empty for those not in the menu). */
    juce::String menuText (int op) const;

    /** True when the menu offers the command enabled. */
    bool isMenuItemEnabled (int op) const;

    //==============================================================================
    /** The selected notes, in selection order. */
    std::vector<QNRiffNote*> selectedNotes() const { return state.selection.resolve (model); }

    /** The same with each note's lane. */
    std::vector<std::pair<QNRiffNote*, int>> selectedWithLanes() const { return state.selection.resolveWithLanes (model); }

    /** Empties the selection (and the rubber band's start selection); playback
        starts from step 0 again. */
    void clearSelection();

    /** Removes every selected note; a chord strum at a removed string note's step
        names its chord anew. Without inGesture the removal is one undo step. */
    void deleteSelectedNotes (bool inGesture);

    /** Selects every note of the riff (no repaint, no change message). */
    void selectAll();

    /** Adds, for every selected chord strum, the string notes that start with it. */
    void enlargeSelectedNotesWithChordNotes();

    /** Sets one attribute (QNRiffNote::AttributeEnum) on every selected note: the
        relative ones keep the notes' spacing, every result is limited to the range
        of its field or table. Records no undo step (the caller does). */
    void setAttribute (int attribute, int value, bool force);

    /** After the riff was replaced as a whole: the ids the riff no longer holds
        leave selection, hover and gesture; repaint and a change message. */
    void riffReplaced();

    //==============================================================================
    /** A drag of these files is welcome: not while the riffer plays; the first
        file must end in ".mid" or ".midi" (any case). */
    bool isInterestedInFileDrag (const juce::StringArray& files) const;

    /** Follows a file drag over the grid: the measure and lane it would land on. */
    void fileDragMove (int x, int y);

    /** The drag left the grid. */
    void fileDragExit();

    /** Imports the first file at the drop target, as one undo step; a refused
        file changes nothing and its reason is shown. */
    void filesDropped (const juce::StringArray& files, int x, int y);

private:
    void undoRedo (bool redo);
    void copyToClipboard();
    void placeClipboard (bool duplicate);
    void legato();
    void restrict();
    void newRiff();
    void clearAll();
    /** The chord strum of lane 7 that starts exactly at step, or null. */
    QNRiffNote* strumStartingAt (int step) const;

    QNRiffGridModel& model;
    QNRiffGridState& state;
    QNRiffGridAudition& audition;
    QNRiffGridHost& host;
};
