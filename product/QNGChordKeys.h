#pragma once

#include "QNChordV1.h"
#include "QNCtrlMsg.h"
#include "QNGRowAccess.h"

#include <array>
#include <span>

/** The chord keys of strum mode (36 to 59): chord selection from the bank
    or detection from the held keys, the chord the strum and arpeggio keys
    play, and what a chord change does to the sounding notes. It keeps the
    keys held for detection and whether their chord sounds, and reaches the
    rest of its module through Module.

    Threading: audio thread, as its module. */
class QNGChordKeys
{
public:
    /** What the chord keys ask of their control module. */
    class Module : public QNGRowAccess
    {
    public:
        /** The chord the strummer plays now, or null. */
        virtual const QNChordV1* strummerChord() const = 0;
        /** Slot 0..23 of the chord bank, and the detected chord; null without a table. */
        virtual QNChordV1* bankChord (int slot) const = 0;
        virtual QNChordV1* detectedChord() const = 0;
        /** The articulation is LS, or HP. */
        virtual bool playsLS() const = 0;
        virtual bool playsHP() const = 0;
        /** The capo's fret. */
        virtual int capoFret() const = 0;
        /** The open note of a string (0..5), with its tuner. */
        virtual int openStringNote (int string) const = 0;
        /** The notes held now. */
        virtual std::span<const QNCtrlExt> heldNoteList() const = 0;
        /** Sends a message on to the instrument. */
        virtual void sendMessage (QNCtrlMsg& msg) = 0;
        /** Sends a note message of a type given string, fret and velocity. */
        virtual void playFretNote (int type, int string, int fret, int velocity) = 0;
        virtual void releaseAllFast() = 0;
        /** Plays a key on the module's own keyboard. */
        virtual void feedKey (int key, int velocity) = 0;

    protected:
        ~Module() = default;
    };

    explicit QNGChordKeys (Module& module) noexcept : ctrl (module) {}

    /** A chord key went down. */
    void chordKey (int key, int velocity);
    /** A chord key went up: it is no longer held, and with no key held no chord sounds. */
    void chordKeyReleased (int key);
    /** See QNGLocalCtrlModule::chordChanged. */
    void chordChanged (const QNChordV1& oldChord, const QNChordV1& newChord, int velocity);
    /** See QNGLocalCtrlModule::currentChord. */
    const QNChordV1* currentChord() const;
    /** The fret the current chord plays on a string (preset voicing for unplayed strings), or -1. */
    int arpeggioFret (int string) const;
    /** The keys held for detection, in ascending order. */
    std::span<const int> heldKeys() const noexcept { return { heldChordKeys.data(), (size_t) numHeldChordKeys }; }
    /** Forgets the held keys (the module's reset). */
    void reset() noexcept
    {
        numHeldChordKeys = 0;
        chordSounding = false;
    }

    /** A note message given string, fret and velocity; the rest of the note is left to the instrument. */
    static QNCtrlMsg fretNoteMsg (int type, int string, int fret, int velocity);

private:
    void sendHarmonicLayerOff (int string, int note, int velocity);
    int row (QNGRow r) const { return (int) ctrl.rowValue (r); }

    Module& ctrl;
    /** Held chord keys 36..59 in ascending order (numHeldChordKeys of them). */
    std::array<int, 24> heldChordKeys {};
    int numHeldChordKeys = 0;
    /** A hard chord key sounded the detected chord; cleared when no key is held. */
    bool chordSounding = false;
};
