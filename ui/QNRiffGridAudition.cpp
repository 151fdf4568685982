/*
 * Makes touched notes audible by queueing messages for the audio side: FX keys and key switches go
 * as MIDI events, string notes as control messages, and chord strums through the host. Push
 * results are ignored, so a full queue simply loses that message.
 */
#include "QNRiffGridAudition.h"

#include "engine/QNRiffer.h"

QNMidiEvent QNRiffGridAudition::midiEvent (std::uint8_t status, int key, int velocity) noexcept
{
    QNMidiEvent e;
    e.numBytes = 3;
    e.status = status;
    e.channel = 0;
    // Clamped before the cast, which would turn a key of -1 into 255.
    e.data1 = (std::uint8_t) juce::jlimit (0, 127, key);
    e.data2 = (std::uint8_t) juce::jlimit (0, 127, velocity);
    e.frameOffset = -1;
    e.tailWord = 0;
    e.tailInt = -1;
    return e;
}

void QNRiffGridAudition::noteFeedBack (const QNRiffNote& note)
{
    if (! host.isAuditionOn())
        return;

    if (note.kind == 1)
    {
        // The note-off goes first so that a key still held from an earlier audition starts afresh.
        const int key = riffer.getFxNote (note.articulation);
        out.pushMidiEventPair (midiEvent (0x80, key, note.velocity), midiEvent (0x90, key, note.velocity));
        return;
    }

    // Asked with force: the riffer's own answer would release the voices straight from
    // this thread. The release goes through the queue instead.
    if (riffer.keySwitchReleasesVoices (note.articulation))
    {
        QNCtrlMsg release;
        release.type = QNCtrlMsg::fastReleaseAll;
        out.pushCtrlMsg (release);
    }

    // A negative key means there is no key switch to send, and the note follows directly.
    if (const int key = riffer.getArticulationKeyswitch (note.articulation, true, true); key >= 0)
        out.pushMidiEventPair (midiEvent (0x90, key, keySwitchVelocity), midiEvent (0x80, key, keySwitchVelocity));

    if (note.kind == 2)
    {
        host.strumChord (note);
        return;
    }

    QNCtrlMsg on;
    on.type = QNCtrlMsg::noteOn;
    on.ext.string = note.string;
    on.ext.fret = note.fret;
    on.ext.velocity = note.velocity;
    out.pushCtrlMsg (on);
}

void QNRiffGridAudition::noteFeedBackOff (const QNRiffNote* note)
{
    QNCtrlMsg msg;

    if (note != nullptr)
    {
        msg.type = QNCtrlMsg::noteOff;
        msg.ext.string = note->string;
        msg.ext.fret = note->fret;
        msg.ext.velocity = note->offVelocity;
    }
    else
    {
        msg.type = QNCtrlMsg::fastReleaseAll;
    }

    out.pushCtrlMsg (msg);
}

void QNRiffGridAudition::fxNoteOff (const QNRiffNote& note)
{
    // The key is looked up again here, so the articulation must be the one the note was started
    // with. The audition switch is not read: a note begun before it went off still ends.
    out.pushMidiEvent (midiEvent (0x80, riffer.getFxNote (note.articulation), note.velocity));
}
