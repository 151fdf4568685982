#pragma once

#include "QNCtrlMsg.h"
#include "QNGNoteList.h"
#include "QNGRowAccess.h"

class QNClock;
class QNSlideSmoother;

/** What the guitar's control module shares with the collaborators that play
    its keys and notes (key switches, key map, legato phrases, generator
    notes): its rows, articulation and hand position, the note lists it keeps,
    and the note operations every one of them ends in. Each collaborator adds
    the few calls only it needs in an interface of its own.

    Threading: audio thread, as the module. */
class QNGCtrlCore : public QNGRowAccess
{
public:
    using Notes = QNGNoteList<64>;
    using StringNotes = QNGNoteList<16>;

    /** The articulation (86..92), the capo's fret and the hand position. */
    virtual int articulation() const = 0;
    virtual int capo() const = 0;
    virtual int position() const = 0;
    /** Moves the hand position (clamped between the capo and 10 or 18) and the playing window. */
    virtual void setPosition (int position) = 0;
    /** Semitones a string (0..5) is tuned down from standard tuning (-2..0). */
    virtual int tuner (int string) const = 0;
    /** The open note of a string (0..5), with its tuner. */
    virtual int openStringNote (int string) const = 0;
    /** The string a key is forced onto, -1 for none. */
    virtual void setForcedString (int string) = 0;
    /** Whether the hand position follows legato moves (set by the velocity of LS, HP and string keys). */
    virtual void setFollowsPosition (bool follows) = 0;
    /** Raises a user-interface update flag. */
    virtual void flag (int updateFlag) = 0;

    /** The held notes, natural harmonics and the notes of each string (0..5). */
    virtual Notes& held() = 0;
    virtual Notes& harmonics() = 0;
    virtual StringNotes& onString (int string) = 0;
    /** The slide of single keys that a long LS move plays. */
    virtual QNSlideSmoother& keyboardSlide() = 0;

    /** See QNGLocalCtrlModule: articulation group, note-on from string and fret, harmonic notes, note ends. */
    virtual void standardArticulationProcess (QNCtrlExt& ext) = 0;
    virtual bool standardNoteOn (QNCtrlExt& ext) = 0;
    virtual bool standardPushNote (QNCtrlExt& ext, bool fromKeyboard) = 0;
    virtual void nhPushNote (QNCtrlExt& ext) = 0;
    virtual void releaseNote (const QNCtrlExt& ext, bool fast, bool withDelayedNote = false) = 0;
    virtual void checkRelease (const QNCtrlExt& ext, int velocity) = 0;
    /** Moves the position for a legato move to a new absolute fret. */
    virtual void legatoCheckPos (int newAbsoluteFret, const QNCtrlExt& previous) = 0;
    /** A key played as a note: string and fret chosen from the forced string or the position. */
    virtual bool keyNoteOn (QNCtrlExt& ext) = 0;

    /** Sends a message on to the instrument, or a finished note (already articulated) of a type. */
    virtual void sendMessage (QNCtrlMsg& msg) = 0;
    virtual void sendProcessed (int type, const QNCtrlExt& ext) = 0;
    /** Starts a clock of the instrument, unitMs apart. */
    virtual void armClock (QNClock& clock, double unitMs, bool immediate) = 0;

protected:
    ~QNGCtrlCore() = default;
};
