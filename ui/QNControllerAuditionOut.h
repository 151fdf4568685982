#pragma once

#include "QNRiffAuditionOut.h"
#include "engine/QNPluginController.h"

/** Auditions into a plug-in controller's queues (QNPluginController::pushMidiEvent,
    pushMidiEventPair, pushCtrlMsg), which the audio thread drains at the end of
    each block, the MIDI events first.
    Threading: message thread. */
class QNControllerAuditionOut : public QNRiffAuditionOut
{
public:
    /** Pushes into controller (kept, not owned). */
    explicit QNControllerAuditionOut (QNPluginController& c) noexcept : controller (c) {}

    bool pushMidiEvent (const QNMidiEvent& event) override { return controller.pushMidiEvent (event); }
    bool pushMidiEventPair (const QNMidiEvent& first, const QNMidiEvent& second) override
    {
        return controller.pushMidiEventPair (first, second);
    }
    bool pushCtrlMsg (const QNCtrlMsg& message) override { return controller.pushCtrlMsg (message); }

private:
    QNPluginController& controller;
};
