/*
 * Walks current towards target one fret or key per clock hit, overlapping each step with the one
 * before. The hit that sounds the target clears it and returns true, which ends the slide.
 */
#include "QNSlideSmoother.h"

#include "QNControlModule.h"
#include "QNInstrument.h"

bool QNSlideSmoother::onHit()
{
    if (instrument == nullptr)
        return true;

    if (current == target)
        velocity = finalVelocity;

    const int previous = upward ? current - 1 : current + 1;

    if (string != -1)
    {
        auto deliver = [this] (QNCtrlMsg::Type type, int fret)
        {
            QNCtrlMsg msg;
            msg.type = type;
            msg.ext.string = string;
            msg.ext.fret = fret;
            msg.ext.velocity = velocity;
            instrument->deliver (msg);
        };
        // The new step starts before the old one is released, so the slide leaves no gap. On the
        // first hit hits is still 0 and there is no previous step to end.
        deliver (QNCtrlMsg::noteOn, current);
        if (hits > 0.0)
            deliver (QNCtrlMsg::noteOff, previous);
    }
    else if (instrument->controlModule != nullptr)
    {
        auto play = [this] (uint8_t status, int key)
        {
            if (key < 0 || key > 127)
                return;
            QNMidiEvent e;
            e.status = status;
            e.data1 = (uint8_t) key;
            e.data2 = (uint8_t) juce::jlimit (1, 127, (int) velocity);
            e.frameOffset = -1;
            QNCtrlMsg msg;
            instrument->controlModule->processMidi (e, msg);
            instrument->convertMessageToMidi (msg);
            instrument->audioModule.configVoices (msg);
        };
        play (0x90, current);
        if (hits > 0.0)
            play (0x80, previous);
    }

    if (current == target || target < 0)
    {
        target = -1;
        return true;
    }

    current += upward ? 1 : -1;
    // From 112 the interval shrinks to 108, 104 and so on, and stays at 16 once 20 has been
    // reduced.
    if (stepTicks >= 20)
        stepTicks -= 4;
    hits += (double) stepTicks / ticksPerHit;
    return false;
}
