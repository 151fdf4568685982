#pragma once

#include "support/FakePluginApi.h"
#include "support/RecordingControlModule.h"
#include "QNERiffer.h"
#include "QNInstrument.h"
#include "QNPluginExtAPI.h"
#include "QNStrummer.h"
#include "QNUtility.h"

#include <string>
#include <vector>

/** The recorder, which also takes over edited riffs at the start of every
    chunk as the product's module does. */
struct RiffTraceModule : RecordingControlModule
{
    QNRiffer* riffer = nullptr;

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
        ctrl.instrument = &inst;
        ctrl.steps = &riffer;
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
            ctrl.frameBase += n;
        }
    }

    /** Runs until the riffer has played `steps` hits. */
    void runSteps (int steps) { run (framesPerStep * steps + 16); }

    /** The entries sent while the step counter read `hits`. */
    std::vector<RecordingControlModule::Entry> at (int hits) const
    {
        std::vector<RecordingControlModule::Entry> out;
        for (const auto& t : ctrl.log)
            if (t.hits == hits)
                out.push_back (t);
        return out;
    }
};

/** A readable form of trace entries: "on 24/80", "off 24/80", "msg0 s0 f5 v100". */
inline std::vector<std::string> describeRiffTrace (const std::vector<RecordingControlModule::Entry>& entries)
{
    std::vector<std::string> out;
    for (const auto& t : entries)
    {
        if (t.midi)
            out.push_back ((t.status == 0x90 ? "on " : "off ") + std::to_string (t.key) + "/" + std::to_string (t.velocity));
        else
            out.push_back ("msg" + std::to_string (t.type) + " s" + std::to_string (t.string) + " f" + std::to_string (t.fret)
                           + " v" + std::to_string (t.velocity));
    }
    return out;
}
