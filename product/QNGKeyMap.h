#pragma once

#include "QNCtrlMsg.h"
#include "QNMidiEvent.h"

class QNGLocalCtrlModule;

/** The playing keys of the guitar's control module: the string keys and
    the position key, the pending position, the MIDI-guitar channels, natural
    harmonics on the keyboard, and the note-off path that ends notes, reverses
    legato moves and arms the release noises.

    Threading: audio thread, as its module. */
class QNGKeyMap
{
public:
    explicit QNGKeyMap (QNGLocalCtrlModule& module) noexcept : ctrl (module) {}

    /** A note-on of a playing key (not a key switch, not in strum mode); msg
        carries the note the engine plays, if any. */
    void playNoteOn (QNMidiEvent& event, int key, int velocity, QNCtrlMsg& msg);
    /** A note-off of any key. */
    void noteOffPath (QNMidiEvent& event, int key, int velocity, QNCtrlMsg& msg);

private:
    bool naturalHarmonicKey (int key, int velocity, QNCtrlMsg& msg);

private:
    QNGLocalCtrlModule& ctrl;
};
