/*
 * Turns MIDI events into control messages, using a table with one entry per key. A note-on stores
 * the group, note and string it chose, and the note-off reads them back, so both messages name the
 * same string. Pedal and bend events fill no message and go straight to the handlers.
 */
#include "QNGBasicCtrlModule.h"

#include "QNGEngineParameterHandlers.h"
#include "QNGParameterRowNames.h"
#include "QNLocalGroupUtility.h"

QNGBasicCtrlModule::QNGBasicCtrlModule (QNGEngineParameterHandlers* h) : handlers (h) {}

int QNGBasicCtrlModule::stringForNote (int note) noexcept
{
    // Searching down from string 5 finds the highest playable string: note 64 is string 5 fret 0,
    // note 63 is string 4 fret 4. Notes 39 and 87 are out of reach and give -1.
    for (int s = 5; s >= 0; --s)
        if (note >= openStrings[s] && note - openStrings[s] <= maxFret)
            return s;
    return -1;
}

void QNGBasicCtrlModule::processMidi (QNMidiEvent& event, QNCtrlMsg& msg)
{
    msg = QNCtrlMsg();
    const bool noteOn = event.status == 0x90 && event.numBytes == 3 && event.data2 > 0;
    // A note-on with velocity 0 counts as a note-off.
    const bool noteOff = event.status == 0x80 || (event.status == 0x90 && event.numBytes == 3 && event.data2 == 0);
    const int key = event.data1 & 0x7f;

    if (noteOn)
    {
        const int s = stringForNote (key);
        if (s < 0)
            return;
        auto& e = msg.ext;
        e.group = sustainBase - s;
        e.note = key;
        e.key = key;
        e.velocity = event.data2;
        e.string = e.displayString = s;
        e.fret = e.absoluteFret = key - openStrings[s];
        e.showOnFretboard = true;
        e.followsBend = QNLocalGroupUtility::respondsToBend (e.group);
        e.followsMod = QNLocalGroupUtility::respondsToMod (e.group);
        msg.type = QNCtrlMsg::noteOn;
        msg.processed = true;
        sounding[(size_t) key] = { e.group, key, s };
        return;
    }
    if (noteOff)
    {
        // An entry still at group -1 means the key has no note to end, so a repeated or stray
        // note-off leaves the message empty.
        auto& n = sounding[(size_t) key];
        if (n.group < 0)
            return;
        auto& e = msg.ext;
        e.group = n.group;
        e.note = n.note;
        e.key = key;
        e.velocity = event.numBytes == 3 ? event.data2 : 64;
        e.string = e.displayString = n.string;
        e.fret = e.absoluteFret = n.note - openStrings[n.string];
        e.showOnFretboard = true;
        msg.type = QNCtrlMsg::noteOff;
        msg.processed = true;
        n = {};
        return;
    }
    if (event.status == 0xB0 && event.numBytes == 3)
    {
        if (event.data1 == 64 && handlers != nullptr)
            handlers->handle (QNGRow::holdPedalTog, event.data2 >= 64 ? 1.0f : 0.0f);
        else if (event.data1 == 120 || event.data1 == 123)
        {
            msg.type = event.data1 == 120 ? QNCtrlMsg::fastReleaseAll : QNCtrlMsg::releaseAll;
            msg.processed = true;
            // Clearing the table makes later note-offs of keys still held down do nothing.
            sounding.fill ({});
        }
    }
    else if (event.status == 0xE0 && event.numBytes == 3 && handlers != nullptr)
        handlers->handle (QNGRow::mPitchBend, (float) (((event.data2 & 0x7f) << 7 | (event.data1 & 0x7f)) - 8192) / 8192.0f);
}

void QNGBasicCtrlModule::processCtrlMsg (QNCtrlMsg& msg)
{
    msg.processed = true;
}

void QNGBasicCtrlModule::reset()
{
    sounding.fill ({});
}
