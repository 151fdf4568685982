#pragma once

#include "QNTabDuration.h"
#include "QNTabNote.h"

#include <vector>

/** One voice of a beat: its duration and its notes.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabVoice
{
    /** The voice's note value. */
    QNTabDuration duration;
    /** The notes in reading order, highest string first. */
    std::vector<QNTabNote> notes;
    /** 0 or 1. */
    int index = 0;
    /** False when a version 5 file marks the voice's beat as a rest. */
    bool notRest = true;
};
