#pragma once

#include "QNCtrlMsg.h"

class QNGLocalCtrlModule;

/** The keyboard of strum mode: pattern keys, chord keys (handed to the
    chord keys), arpeggio keys, strum and muted-strum keys, and the strum
    time and chord-mode keys.

    Threading: audio thread, as its module. */
class QNGStrumModeKeys
{
public:
    explicit QNGStrumModeKeys (QNGLocalCtrlModule& module) noexcept : ctrl (module) {}

    /** A note-on in strum mode. */
    void strumModeNoteOn (int key, int velocity, QNCtrlMsg& msg);
    /** A note-off in strum mode. */
    void strumModeNoteOff (int key, int velocity);

private:
    static int arpeggioString (int key);

private:
    QNGLocalCtrlModule& ctrl;
};
