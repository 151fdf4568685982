#pragma once

#include "QNRiff.h"

/** Adds a note from step begin to step end to the riff's list, at the velocity:
    on the list's string (the FX and strum lanes on the last), a single note,
    FX or strum by its list. */
inline QNRiffNote* addRiffNote (QNRiff& riff, int list, int begin, int end, int velocity)
{
    auto* note = riff.noteLists[(size_t) list].add (new QNRiffNote());
    note->begin = begin;
    note->end = end;
    note->velocity = velocity;
    note->string = juce::jmin (list, 7);
    note->kind = list < 6 ? 0 : (list == QNRiff::fxList ? 1 : 2);
    return note;
}
