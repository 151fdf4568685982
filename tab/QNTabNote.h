#pragma once

#include "QNTabNoteEffect.h"

/** One note of a voice: string, fret, velocity, tie and effects.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabNote
{
    /** Duration byte that version 3 and 4 files may attach to a single note. */
    int ownDuration = 0;
    /** The tuplet byte that goes with ownDuration. */
    int ownTuplet = 0;
    /** Fret 0 to 99 once read; -1 before. */
    int fret = -1;
    /** MIDI velocity (16 x dynamic - 1). */
    int velocity = 95;
    /** String number, 1 = highest. */
    int string = 1;
    /** The note continues the previous note on its string. */
    bool tie = false;
    /** A later tied note continues this note. */
    bool tieOrigin = false;
    /** Measure index of the note this tie continues. */
    int tieMeasure = -1;
    /** Beat index of that note. */
    int tieBeat = -1;
    /** Index of that note in its voice. */
    int tieNote = -1;
    /** Note effects. */
    QNTabNoteEffect effect;
    /** Note identifier of a GPX score; -1 otherwise. */
    int sourceId = -1;
    /** Tapped note of a GPX score. */
    bool tapped = false;
};
