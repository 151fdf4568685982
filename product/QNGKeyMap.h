#pragma once

#include "QNGCtrlCore.h"
#include "QNMidiEvent.h"

/** The playing keys of the guitar's control module: the string keys and
    the position key, the pending position, the MIDI-guitar channels, natural
    harmonics on the keyboard, and the note-off path that ends notes, reverses
    legato moves and arms the release noises. It reaches the rest of its
    module through Module.

    Threading: audio thread, as its module. */
class QNGKeyMap
{
public:
    /** What the playing keys ask of their control module besides the shared core. */
    class Module : public QNGCtrlCore
    {
    public:
        /** The string that a position key waits for its key, and setting it. */
        virtual bool positionPending() const = 0;
        virtual void setPositionPending (bool pending) = 0;
        /** MIDI-guitar mode is on, and the channel (1..16) of a string; -1 without a table. */
        virtual bool midiGuitarMode() const = 0;
        virtual int midiGuitarChannel (int string) const = 0;
        /** Plays a key on the module's own keyboard. */
        virtual void feedKey (int key, int velocity) = 0;
        /** A key played while LS or HP is held; false when it is an ordinary note. */
        virtual bool legatoPhraseNote (int key, int velocity, QNCtrlMsg& msg) = 0;
        /** The first notes of a legato phrase are still setting its shape. */
        virtual bool legatoPhraseStarting() const = 0;
        virtual void stopKeyboardSlide() = 0;

    protected:
        ~Module() = default;
    };

    explicit QNGKeyMap (Module& module) noexcept : ctrl (module) {}

    /** A note-on of a playing key (not a key switch, not in strum mode); msg
        carries the note the engine plays, if any. */
    void playNoteOn (QNMidiEvent& event, int key, int velocity, QNCtrlMsg& msg);
    /** A note-off of a playing key (not a key switch, not in strum mode). */
    void noteOffPath (QNMidiEvent& event, int key, int velocity, QNCtrlMsg& msg);
    /** Forgets the position key (the module's reset). */
    void reset() noexcept { positionKey = -1; }

private:
    bool naturalHarmonicKey (int key, int velocity, QNCtrlMsg& msg);

    Module& ctrl;
    /** The key that set the hand position last, while it is held; -1 for none. */
    int positionKey = -1;
};
