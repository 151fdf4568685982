#pragma once

#include "QNTabBeat.h"
#include "QNTabNote.h"

#include <utility>
#include <vector>

// Notes and beats of the songs the tab tests build in memory.

namespace tabparts
{
/** A note at a fret of a string (0 the top string). */
inline QNTabNote tabNote (int string, int fret, int velocity = 95)
{
    QNTabNote n;
    n.string = string;
    n.fret = fret;
    n.velocity = velocity;
    return n;
}

/** A beat of the first voice with the notes (value 4: a quarter). */
inline QNTabBeat tabBeat (std::vector<QNTabNote> notes, int value = 4)
{
    QNTabBeat b;
    b.voices[0].duration.value = value;
    b.voices[0].notes = std::move (notes);
    return b;
}
} // namespace tabparts
