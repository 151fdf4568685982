#pragma once

#include "QNCtrlMsg.h"
#include "QNMidiEvent.h"

#include <cstdint>
#include <list>

class QNCtrlMsgDelay;

/** The articulation control seen from the engine: completes MIDI events and
    engine messages before the instrument acts on them.
    The instrument calls every operation on the audio thread, synchronously,
    inside its per-frame loop; reset also from the audio callback when the host
    transport stops. */
class QNControlModule
{
public:
    virtual ~QNControlModule() = default;

    /** Fills msg (which arrives at its defaults) from a MIDI event, or leaves it
        at type 30 when the event should not sound. */
    virtual void processMidi (QNMidiEvent& event, QNCtrlMsg& msg) = 0;

    /** Completes a message from a generator or the user interface whose processed
        flag is false. */
    virtual void processCtrlMsg (QNCtrlMsg& msg) = 0;

    /** Runs after a message reached the voices; the default does nothing. */
    virtual void postProcess (QNCtrlMsg& /*msg*/, bool /*sounded*/) {}

    /** Forgets sounding notes and generator state (host stop). */
    virtual void reset() = 0;

    /** Takes over a riff edited by the user interface (start of every chunk). */
    virtual void checkAndUpdateRiff() {}

    /** Takes over a strum pattern edited by the user interface (start of every chunk). */
    virtual void checkAndUpdatePattern() {}

    /** The standard notes that sound now; the default is an empty list shared by
        every module that keeps none. */
    virtual std::list<QNCtrlExt>& getStandardOnNotes()
    {
        static std::list<QNCtrlExt> none;
        return none;
    }

    /** Work of a delay clock that carries an action id instead of a message
        (the clock calls it when it fires); the default does nothing. */
    virtual void delayedAction (QNCtrlMsgDelay& /*clock*/) {}

    /** Called when the frame clock would overflow: shift timestamps kept against it. */
    virtual void rebaseFrameClock (int64_t /*frames*/) {}

    /** Engine rate, set by the processor when processing is prepared. */
    int engineRate = 44100;

    /** Milliseconds per engine frame. */
    float msPerFrame = 1000.0f / 44100.0f;

    /** Frames rendered since the last restart of the clock. */
    int32_t frameCount = 0;

    /** Advances the frame clock by n frames with its overflow guard. */
    void advanceFrameClock (int n) noexcept
    {
        if (n >= 2147483647 - frameCount)
        {
            rebaseFrameClock (frameCount);
            frameCount = 0;
        }
        frameCount += n;
    }
};
