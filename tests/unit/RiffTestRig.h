#pragma once

#include "support/FakePluginApi.h"
#include "QNControlModule.h"
#include "QNERiffer.h"
#include "QNInstrument.h"
#include "QNPluginExtAPI.h"
#include "QNStrummer.h"
#include "QNUtility.h"

#include <string>
#include <vector>

/** One thing the riffer sent into the engine. */
struct RiffTraceEntry
{
    /** 'M' a MIDI event through processMidi, 'C' an engine message through processCtrlMsg. */
    char kind = 'M';
    /** Frame since the start of the run. */
    long frame = 0;
    /** The riffer's step counter when it was sent. */
    int hits = 0;
    /** MIDI: status, key, velocity. Message: type, string, fret, velocity. */
    int a = 0, b = 0, c = 0, d = 0;
    /** Message flags. */
    bool followsBend = false, followsMod = false;
};

/** A control module that records what reaches it and lets nothing sound. */
struct RiffTraceModule : QNControlModule
{
    QNInstrument* inst = nullptr;
    QNRiffer* riffer = nullptr;
    long blockStart = 0;
    std::vector<RiffTraceEntry> trace;

    long now() const { return blockStart + inst->chunkStartInBlock + inst->frameInChunk; }
    int hitsNow() const { return riffer != nullptr ? (int) riffer->hits : 0; }

    void processMidi (QNMidiEvent& e, QNCtrlMsg& msg) override
    {
        RiffTraceEntry t;
        t.kind = 'M';
        t.frame = now();
        t.hits = hitsNow();
        t.a = e.status;
        t.b = e.data1;
        t.c = e.data2;
        trace.push_back (t);
        msg.type = QNCtrlMsg::nothing;
    }

    void processCtrlMsg (QNCtrlMsg& msg) override
    {
        RiffTraceEntry t;
        t.kind = 'C';
        t.frame = now();
        t.hits = hitsNow();
        t.a = msg.type;
        t.b = msg.ext.string;
        t.c = msg.ext.fret;
        t.d = msg.ext.velocity;
        t.followsBend = msg.ext.followsBend;
        t.followsMod = msg.ext.followsMod;
        trace.push_back (t);
        msg.type = QNCtrlMsg::nothing;
    }

    void reset() override {}

    void checkAndUpdateRiff() override
    {
        if (riffer != nullptr)
            riffer->checkAndUpdateRiff();
    }
};


/** An instrument without voices, a recording control module and a product riffer
    on a riff of one 4/4 measure at 1/16 (16 steps of 120 ticks). One step lasts
    256 frames: the increment is 1/1024 beat per frame. */
struct RiffRig
{
    static constexpr double increment = 1.0 / 1024.0;
    static constexpr int framesPerStep = 256;

    FakePluginApi api;
    QNInstrument inst { 1, 1024, false };
    RiffTraceModule ctrl;
    QNRiff riff;
    QNERiffer riffer { &inst, &api, &riff };
    QNChordV1 bankChord;
    QNStrummer strummer { &inst };

    RiffRig()
    {
        inst.controlModule = &ctrl;
        inst.pluginApi = &api;
        ctrl.inst = &inst;
        ctrl.riffer = &riffer;
        riff.name = "Test";
        riff.timeSignature = 2;
        riff.quantize = 2;
        riff.measures = 1;
        riffer.velocityHumanise = 0;
        strummer.currentChord = &bankChord;
        riffer.strummer = &strummer;
        QNUtility::setRandomState (QNUtility::initialRandomState);
    }

    ~RiffRig()
    {
        inst.reset();
    }

    /** A string note (lane 0..5), an FX note (lane 6) or a chord strum (lane 7). */
    QNRiffNote* note (int lane, int begin, int end, int fret = 0, int velocity = 100)
    {
        auto* n = riffer.addNote (begin, lane, fret, velocity, false);
        n->end = end;
        return n;
    }

    /** Hands the riff over and starts the riffer at beat 0 as the play toggle does. */
    void start()
    {
        riffer.setTimeSignature (riff.timeSignature);
        riffer.setQuantize (riff.quantize);
        riffer.riffInital (true);
        riffer.turnOn (1.0, riffer.stepTicks / 480.0, &increment, 0.0, true, false, true);
        inst.addClock (&riffer);
    }

    /** Renders frames in blocks of 64. */
    void run (int frames)
    {
        float l[64], r[64];
        float* ch[2] = { l, r };

        for (int done = 0; done < frames; done += 64)
        {
            const int n = std::min (64, frames - done);
            inst.processAudio (ch, 2, n);
            ctrl.blockStart += n;
        }
    }

    /** Runs until the riffer has played `steps` hits. */
    void runSteps (int steps) { run (framesPerStep * steps + 16); }

    /** The entries sent while the step counter read `hits`. */
    std::vector<RiffTraceEntry> at (int hits) const
    {
        std::vector<RiffTraceEntry> out;
        for (const auto& t : ctrl.trace)
            if (t.hits == hits)
                out.push_back (t);
        return out;
    }
};

/** A readable form of trace entries: "on 24/80", "off 24/80", "msg0 s0 f5 v100". */
inline std::vector<std::string> describeRiffTrace (const std::vector<RiffTraceEntry>& entries)
{
    std::vector<std::string> out;
    for (const auto& t : entries)
    {
        if (t.kind == 'M')
            out.push_back ((t.a == 0x90 ? "on " : "off ") + std::to_string (t.b) + "/" + std::to_string (t.c));
        else
            out.push_back ("msg" + std::to_string (t.a) + " s" + std::to_string (t.b) + " f" + std::to_string (t.c)
                           + " v" + std::to_string (t.d));
    }
    return out;
}
