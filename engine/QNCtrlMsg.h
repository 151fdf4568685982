#pragma once

#include "QNCtrlExt.h"

/** The engine's note and control message: a type code and a note description.
    Plain value type; every builder starts from type 30 ("nothing") and the
    defaults of QNCtrlExt. Every message that should sound takes one path on the
    audio thread: the control module completes it, the instrument writes its MIDI
    output, the voice allocator acts on it. */
struct QNCtrlMsg
{
    /** Message type codes. */
    enum Type
    {
        noteOn = 0,
        noteOff = 1,
        fastNoteOff = 3,
        releaseAll = 4,
        fastReleaseAll = 5,
        patternPlayOn = 6,
        patternPlayOff = 7,
        riffPlayOn = 11,
        riffPlayOff = 12,
        strumNow = 17,
        tabPlayOn = 18,
        tabPlayOff = 19,
        tabJump = 20,
        tabStart = 21,
        tabPreviousMarked = 22,
        tabPreviousMeasure = 23,
        tabNextMeasure = 24,
        tabNextMarked = 25,
        tabLastMeasure = 26,
        nothing = 30
    };

    int32_t type = nothing;
    QNCtrlExt ext;
    /** The control module has completed the message already. */
    bool processed = false;
};
