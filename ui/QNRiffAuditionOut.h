#pragma once

#include "engine/QNCtrlMsg.h"
#include "engine/QNMidiEvent.h"

/** Where the riff grid's auditions go: the controller's queues to the audio
    thread (QNControllerAuditionOut), or a recorder in tests. Each push is
    refused when its queue is full (false, nothing queued); a pair goes whole
    or not at all.

    Threading: message thread. */
class QNRiffAuditionOut
{
public:
    virtual ~QNRiffAuditionOut() = default;

    virtual bool pushMidiEvent (const QNMidiEvent& event) = 0;
    virtual bool pushMidiEventPair (const QNMidiEvent& first, const QNMidiEvent& second) = 0;
    virtual bool pushCtrlMsg (const QNCtrlMsg& message) = 0;
};
