#pragma once

#include "QNGRowAccess.h"

/** The keyboard of strum mode: pattern keys, chord keys (handed to the
    chord keys), arpeggio keys, strum and muted-strum keys, and the strum
    time and chord-mode keys. It keeps the pattern and strum key that sound
    and reaches the rest of its module through Module.

    Threading: audio thread, as its module. */
class QNGStrumModeKeys
{
public:
    /** What the strum-mode keyboard asks of its control module. */
    class Module : public QNGRowAccess
    {
    public:
        /** Sets a row to the value at a normalised position of its range; nothing without a table. */
        virtual void setRowNormalised (QNGRow row, float normalised) = 0;
        /** The chord keys: a key goes down, a key goes up, the fret the chord plays on a string (-1 none). */
        virtual void chordKeyDown (int key, int velocity) = 0;
        virtual void chordKeyUp (int key) = 0;
        virtual int arpeggioFret (int string) const = 0;
        /** Sends a note message of a type given string, fret and velocity. */
        virtual void playFretNote (int type, int string, int fret, int velocity) = 0;
        /** Tells the user interface that a strum was stopped, or that an arpeggio key played. */
        virtual void showStrumStop() = 0;
        virtual void showArpeggio() = 0;
        virtual void releaseAllFast() = 0;
        /** Plays a key on the module's own keyboard. */
        virtual void feedKey (int key, int velocity) = 0;
        /** True when a strum can start (a strummer, a table and an instrument). */
        virtual bool canStrum() const = 0;
        /** Starts a strum of type 0..2 (down, upper down, up), timeMs long. */
        virtual void startStrum (int type, bool muted, int velocity, bool strokeNoise, double timeMs) = 0;
        /** Ends a strum: the strummer stops and the notes are released. */
        virtual void stopStrum() = 0;

    protected:
        ~Module() = default;
    };

    explicit QNGStrumModeKeys (Module& module) noexcept : ctrl (module) {}

    /** A note-on in strum mode. */
    void strumModeNoteOn (int key, int velocity);
    /** A note-off in strum mode. */
    void strumModeNoteOff (int key, int velocity);
    /** Forgets the keys that sound (the module's reset). */
    void reset() noexcept { strumKey = patternKey = -1; }

private:
    static int arpeggioString (int key);

    Module& ctrl;
    /** The strum key and the pattern key that sound, -1 for none. */
    int strumKey = -1, patternKey = -1;
};
