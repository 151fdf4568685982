#pragma once

#include "support/FakePluginApi.h"
#include "ORVOConfigurator.h"
#include "ORVODatabaseGenerator.h"
#include "QNDSHelper.h"
#include "support/QNGBasicCtrlModule.h"
#include "support/SineFrequency.h"
#include "QNInstrument.h"
#include "QNPluginExtAPI.h"
#include "QNSamplePool.h"
#include "TempRoot.h"

#include <cmath>
#include <vector>


/** Sine databases for the engine tests, generated once into the temporary root:
    "E_sines" is loaded streaming, "E_sinesMem" whole in memory. */
inline const juce::File& engineSineFolder()
{
    // Made again when a suite emptied the temporary root in between.
    static const juce::File folder = TempRoot::get().getChildFile ("engine-sines");
    if (! folder.getChildFile ("E_sinesMem_DBConfig.cf").existsAsFile())
    {
        folder.createDirectory();
        const std::vector<int> notes { 40, 45, 57, 64, 69, 76 };
        ORVODatabaseGenerator::generateSines (folder, "E_sines", notes, 3.0);
        ORVODatabaseGenerator::generateSines (folder, "E_sinesMem", notes, 3.0);
    }
    return folder;
}

/** Loads a sine database into the pool (once per head length and name). */
inline int loadEngineSines (const std::string& name, bool streaming, int headFrames)
{
    QNSamplePool::LoadContext context;
    context.streaming = streaming;
    context.instDir = engineSineFolder().getFullPathName();
    return QNSamplePool::getInstance()->addDB (engineSineFolder().getChildFile (name + "_DBConfig.cf").getFullPathName(),
                                               name, headFrames, context);
}

/** One instrument with the product hooks and the stand-in control, rendering stereo. */
struct EngineRig
{
    FakePluginApi api;
    QNInstrument inst;
    ORVOConfigurator config;
    QNGBasicCtrlModule ctrl;

    EngineRig (bool streaming, int bufferFrames = 4096, int polyphony = 64, float rate = 44100.0f)
        : inst (1, bufferFrames, streaming), config (&inst, nullptr, nullptr)
    {
        inst.polyphony = polyphony;
        inst.audioModule.initVoices (streaming);
        inst.controlModule = &ctrl;
        inst.configurator = &config;
        inst.pluginApi = &api;
        inst.velocityThresholds = { 95, 63, 31 };
        inst.dbName = streaming ? "E_sines" : "E_sinesMem";
        inst.setSamplerate (rate);
        QNDSHelper::start();
        QNDSHelper::registerInstrument (&inst);
    }

    ~EngineRig()
    {
        QNDSHelper::unregisterInstrument (&inst);
        inst.audioModule.stopAllVoices();
        QNDSHelper::drainInstrument (inst);
    }

    void event (uint8_t status, int data1, int data2, int offset)
    {
        const uint8_t bytes[3] = { status, (uint8_t) data1, (uint8_t) data2 };
        inst.events.push_back (QNMidiEvent::fromHostBytes (bytes, 3, offset));
    }
    void noteOn (int note, int velocity = 100, int offset = 0) { event (0x90, note, velocity, offset); }
    void noteOff (int note, int offset = 0) { event (0x80, note, 0, offset); }

    /** Renders frames in host blocks; returns the left channel. Events stay queued for the first block. */
    std::vector<float> render (int frames, int block = 512)
    {
        std::vector<float> out;
        std::vector<float> l ((size_t) block), r ((size_t) block);
        for (int done = 0; done < frames; done += block)
        {
            const int n = std::min (block, frames - done);
            float* ch[2] = { l.data(), r.data() };
            inst.processAudio (ch, 2, n);
            inst.events.clear();
            out.insert (out.end(), l.begin(), l.begin() + n);
        }
        return out;
    }
};

inline double centsBetween (double f, double reference)
{
    return 1200.0 * std::log2 (f / reference);
}

/** Peak magnitude of frames [from, to). */
inline float peakOf (const std::vector<float>& x, size_t from, size_t to)
{
    float p = 0.0f;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

/** The first frame where two renders differ (compared over the shorter), or -1. */
inline int firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return (int) i;
    return -1;
}

/** The largest difference between two renders of one length, and the first frame where it is. */
struct WorstDifference
{
    float value = 0.0f;
    size_t at = 0;
};

inline WorstDifference worstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    WorstDifference w;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (std::abs (a[i] - b[i]) > w.value)
        {
            w.value = std::abs (a[i] - b[i]);
            w.at = i;
        }
    return w;
}
