#pragma once

#include "QNRiffAuditionOut.h"
#include "QNRiffGridHost.h"

class QNRiffer;

/** The riff grid plays the notes the user touches (while the audition switch is
    on) through the audition queue, on MIDI channel 1 (channel 0 of QNMidiEvent),
    the channel of the instrument's own generated events:
    - an FX note: a note-off, then a note-on of its FX key, with its velocity;
    - a string note or a chord strum: its articulation's key switch (on, then
      off, velocity 80; none for an articulation without one), preceded by a fast
      release of every voice (message 5) when the instrument releases its voices
      for that key switch; then a string note's note-on message (type 0: string,
      fret, velocity), or the page strums a chord strum.
    Ending an audition (noteFeedBackOff) is sent whatever the switch says.

    Threading: message thread. */
class QNRiffGridAudition
{
public:
    /** Velocity of the key-switch notes. */
    static constexpr int keySwitchVelocity = 80;

    QNRiffGridAudition (QNRiffer& riffer, QNRiffAuditionOut& out, QNRiffGridHost& host) noexcept
        : riffer (riffer), out (out), host (host) {}

    /** Plays a note (nothing while the audition switch is off). */
    void noteFeedBack (const QNRiffNote& note);

    /** Ends a string note's audition (note-off message, type 1, with its off-velocity),
        or with no note releases every voice fast (type 5). */
    void noteFeedBackOff (const QNRiffNote* note);

    /** Ends an FX note's audition: the note-off of its FX key. */
    void fxNoteOff (const QNRiffNote& note);

    /** A three-byte MIDI event of the auditions, due at once. */
    static QNMidiEvent midiEvent (std::uint8_t status, int key, int velocity) noexcept;

private:
    QNRiffer& riffer;
    QNRiffAuditionOut& out;
    QNRiffGridHost& host;
};
