#pragma once

#include "LocalParameters.h"
#include "QNGCtrlParameterHandlers.h"
#include "QNGLocalCtrlModule.h"
#include "QNInstrument.h"

#include <vector>

/** The control module on an instrument without samples: every message that
    reaches the engine is recorded (type 30 left out). */
struct CtrlModuleRig : QNInstrument::MessageObserver
{
    QNInstrument inst { 1, 4096, false };
    QNGParameterList params { nullptr, nullptr, nullptr };
    QNGLocalCtrlModule ctrl { &inst, params, nullptr };
    std::vector<QNCtrlMsg> sent;
    std::vector<int> flags;

    CtrlModuleRig()
    {
        inst.polyphony = 8;
        inst.audioModule.initVoices (false);
        inst.controlModule = &ctrl;
        inst.setSamplerate (44100.0f);
        params.setEngineSampleRate (44100.0);
        inst.messageObserver = this;
        ctrl.onUpdateFlag = [this] (int f) { flags.push_back (f); };
        QNGCtrlParameterHandlers::registerHandlers (params, ctrl);
        // Every row at its default, as the processor's start leaves them.
        for (auto i : QNGRows::all())
            if (auto* p = params.getParam (i))
                params.setParameter (i, p->defaultValue);
        params.processPendingChanges();
        flags.clear();
    }

    ~CtrlModuleRig() override { inst.messageObserver = nullptr; }

    void messageReachedEngine (const QNCtrlMsg& msg) override
    {
        if (msg.type != QNCtrlMsg::nothing)
            sent.push_back (msg);
    }

    /** One MIDI event through the module and on to the engine, as the instrument's loop does. */
    QNCtrlMsg midi (uint8_t status, int key, int velocity, uint8_t channel = 0)
    {
        QNMidiEvent e;
        e.status = status;
        e.channel = channel;
        e.data1 = (uint8_t) key;
        e.data2 = (uint8_t) velocity;
        QNCtrlMsg m;
        ctrl.processMidi (e, m);
        inst.convertMessageToMidi (m);
        inst.audioModule.configVoices (m);
        return m;
    }
    QNCtrlMsg on (int key, int velocity = 100) { return midi (0x90, key, velocity); }
    QNCtrlMsg off (int key, int velocity = 64) { return midi (0x80, key, velocity); }

    /** A message from a generator or the fretboard through the standard sequence. */
    QNCtrlMsg fromGenerator (int type, int string, int fret, int velocity = 100, bool generated = false)
    {
        QNCtrlMsg m;
        m.type = type;
        m.ext.string = string;
        m.ext.fret = fret;
        m.ext.velocity = velocity;
        m.ext.generated = generated;
        inst.deliver (m);
        return m;
    }

    /** Lets the clocks run for ms milliseconds (120 BPM). */
    void advance (double ms)
    {
        const int frames = (int) (ms * 44.1);
        std::vector<float> l ((size_t) 512), r ((size_t) 512);
        for (int done = 0; done < frames; done += 512)
        {
            float* ch[2] = { l.data(), r.data() };
            inst.processAudio (ch, 2, std::min (512, frames - done));
        }
    }

    /** The note-ons recorded since the last clear. */
    std::vector<QNCtrlExt> noteOns() const
    {
        std::vector<QNCtrlExt> v;
        for (const auto& m : sent)
            if (m.type == QNCtrlMsg::noteOn)
                v.push_back (m.ext);
        return v;
    }

    /** Sets a parameter and runs its handler as the next audio callback would. */
    void set (QNGRow index, float value)
    {
        params.setParameter (index, value);
        params.processPendingChanges();
    }
};
