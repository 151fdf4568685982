#pragma once

#include "QNGCtrlCore.h"

/** The key switches of the guitar's control module: articulation keys
    (24 to 30), noise keys, repeat keys and the toggle keys that switch rows
    (89 to 107). It keeps the sustain or palm-mute key held, the next shift
    noise and the notes the repeat keys play, and reaches the rest of its
    module through Module.

    Threading: audio thread, as its module. */
class QNGKeySwitches
{
public:
    /** What the key switches ask of their control module besides the shared core. */
    class Module : public QNGCtrlCore
    {
    public:
        /** Sets the articulation (86..92) as the parameter dispatch does. */
        virtual void setArticulation (int articulation) = 0;
        virtual void storeArticulation (int articulation) = 0;
        /** Stops the keyboard slide, or every string's slide. */
        virtual void stopKeyboardSlide() = 0;
        virtual void stopStringSlides() = 0;
        virtual void releaseAllFast() = 0;
        /** The last note that sounded (string -1 when none has). */
        virtual const QNCtrlExt& lastPlayedNote() const = 0;
        /** Hands a copy of a sounding note to the fretboard. */
        virtual void showOnFretboard (const QNCtrlMsg& msg) = 0;

    protected:
        ~Module() = default;
    };

    explicit QNGKeySwitches (Module& module) noexcept : ctrl (module) {}

    /** Plays a key switch; a noise key leaves its note in msg. */
    void keySwitch (int key, int velocity, QNCtrlMsg& msg);
    /** A key switch (24 to 30, 89 and above) went up; false for any other key.
        The hold-noise key leaves its note-off in msg. */
    bool keySwitchUp (int key, int velocity, QNCtrlMsg& msg);
    /** Fills msg with a processed noise note of a group (not chokable). */
    static void noiseNote (QNCtrlMsg& msg, int group, int velocity);

    /** The notes the repeat keys play (taken when a repeat key goes down with none kept). */
    const QNGCtrlCore::Notes& repeatNotes() const noexcept { return repeats; }
    /** A new note ends the repeated ones. */
    void endRepeatedNotes();
    /** The sustain (24) or palm-mute (26) key held, -1 for none. */
    int heldSusPmKey() const noexcept { return susPmKey; }
    /** Forgets the held keys and the repeat notes (the module's reset). */
    void reset() noexcept
    {
        susPmKey = -1;
        repeats.clear();
    }

private:
    /** Sustain (24) or palm mute (26) stores its articulation. */
    void susOrPmKey (int key, int articulation);
    void sioKey (int velocity);
    void legatoKey (int key, int velocity);
    void repeatKeyOn (int velocity);

    Module& ctrl;
    QNGCtrlCore::Notes repeats;
    int susPmKey = -1;
    /** Alternates the two shift noises. */
    bool noiseToggle = true;
};
