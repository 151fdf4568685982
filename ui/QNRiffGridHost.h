#pragma once

#include "engine/QNRiffNote.h"

#include <juce_core/juce_core.h>

/** What the riff note grid asks of the page and the plug-in around it, beyond
    the riffer it edits and the queue its auditions go to.

    Threading: message thread. */
class QNRiffGridHost
{
public:
    virtual ~QNRiffGridHost() = default;

    /** The audition switch (parameter 34, "R-Feedback"): notes sound while edited. */
    virtual bool isAuditionOn() const = 0;

    /** The note label mode: an index into riffNoteDispTypes. */
    virtual int getNoteLabelMode() const = 0;

    /** The separator strip under the strings is drawn. */
    virtual bool drawsLaneSeparator() const = 0;

    /** Plays a chord strum the user touched (the page strums it). */
    virtual void strumChord (const QNRiffNote& strum) = 0;

    /** Replaces the riff's notes by a MIDI file's from a measure on, as string
        notes or (asChordStrums) as chord strums, with the hand position of the
        plug-in. Records no undo step (the grid does) and leaves riff and history
        untouched when the file is refused; the result then says why. */
    virtual juce::Result importMidiFile (const juce::File& file, int startMeasure, bool asChordStrums) = 0;

    /** The riff was replaced as a whole or resized by the grid (undo, redo, a drop,
        a new riff): the page brings its controls and the riffer's grid in line. */
    virtual void riffReplaced() {}

    /** The alert sound of a refused command. */
    virtual void playAlertSound() = 0;
};
