#pragma once

#include "QNChordV1.h"
#include "QNCtrlMsg.h"

class QNGLocalCtrlModule;

/** The chord keys of strum mode (36 to 59): chord selection from the bank
    or detection from the held keys, the chord the strum and arpeggio keys
    play, and what a chord change does to the sounding notes.

    Threading: audio thread, as its module. */
class QNGChordKeys
{
public:
    explicit QNGChordKeys (QNGLocalCtrlModule& module) noexcept : ctrl (module) {}

    /** A chord key went down. */
    void chordKey (int key, int velocity);
    /** See QNGLocalCtrlModule::chordChanged. */
    void chordChanged (const QNChordV1& oldChord, const QNChordV1& newChord, int velocity);
    /** See QNGLocalCtrlModule::currentChord. */
    const QNChordV1* currentChord() const;
    /** The fret the current chord plays on a string (preset voicing for unplayed strings), or -1. */
    int arpeggioFret (int string) const;

private:
    void sendHarmonicLayerOff (int string, int note, int velocity);

private:
    QNGLocalCtrlModule& ctrl;
};
