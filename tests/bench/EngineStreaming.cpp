// The sample engine streaming from our guitar database (bridge pickup,
// 16384-frame buffers as "BufSize" installs them) at a 48 kHz host rate in
// 256-frame blocks:
// - Offline: 128 voices rendered as fast as possible; the speed is reported as
//   a ratio to real time, mean and worst block (one core renders, the disk
//   thread reads alongside).
// - Paced: blocks released at the audio rate as a device would, with bursts of
//   new notes; counts underruns (a voice reaching a half-buffer not filled yet).
//
// The databases come from $ORVO_BENCH_DB when set, else they are synthesised
// once into the system's temporary folder ("orvo-bench-db").

#include <benchmark/benchmark.h>

#include "ORVOConfigurator.h"
#include "ORVODatabaseGenerator.h"
#include "QNDBWriter.h"
#include "QNDSHelper.h"
#include "QNGBasicCtrlModule.h"
#include "QNInstrument.h"
#include "QNPluginExtAPI.h"
#include "QNSamplePool.h"
#include "SRCWrapper.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
constexpr int hostRate = 48000;
constexpr int blockFrames = 256;
constexpr int bufSize = 16384;
constexpr int numVoices = 128;

juce::File databaseFolder()
{
    if (auto* env = std::getenv ("ORVO_BENCH_DB"))
        return juce::File (env);
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvo-bench-db");
    if (! QNDBWriter::configFile (folder, "ORVOBg").existsAsFile())
        if (ORVODatabaseGenerator::generate (folder, ORVODatabaseGenerator::defaultSet()).isNotEmpty())
            std::abort();
    return folder;
}

struct BenchApi : QNPluginExtAPI
{
    bool offline = true;
    juce::MidiKeyboardState keyboard;
    void setParameterFromGUI (int, float, QNAutomationControl*) override {}
    void setParameterFromAudio (int, float) override {}
    juce::MidiKeyboardState& getKeyboardState() override { return keyboard; }
    bool setInstDir (const juce::String&) override { return false; }
    void saveStateToFile (const juce::String&) override {}
    bool loadStateFromFile (const juce::String&) override { return false; }
    void suspendAudioIO (bool) override {}
    bool isHostNonRealtime() override { return offline; }
    void updateBpm (double, int) override {}
};

struct Engine
{
    BenchApi api;
    QNInstrument inst { 1, bufSize, true };
    ORVOConfigurator config { &inst, nullptr, nullptr };
    QNGBasicCtrlModule ctrl;
    std::unique_ptr<SRCWrapper> wrapper;
    juce::AudioBuffer<float> buffer { 2, blockFrames };
    int nextKey = 0;

    Engine()
    {
        static const bool loaded = []
        {
            const auto folder = databaseFolder();
            QNSamplePool::LoadContext context;
            context.instDir = folder.getFullPathName();
            return QNSamplePool::getInstance()->addDB (QNDBWriter::configFile (folder, "ORVOBg").getFullPathName(),
                                                       "ORVOBg", bufSize, context) == 0;
        }();
        if (! loaded)
            std::abort();
        inst.polyphony = numVoices;
        inst.audioModule.initVoices (true);
        inst.controlModule = &ctrl;
        inst.configurator = &config;
        inst.pluginApi = &api;
        inst.velocityThresholds = { 95, 63, 31 };
        inst.dbName = "ORVOBg";
        wrapper = std::make_unique<SRCWrapper> (inst, hostRate);
        inst.setSamplerate ((float) wrapper->src->engineRate);
        QNDSHelper::start();
        QNDSHelper::registerInstrument (&inst);
    }

    ~Engine()
    {
        QNDSHelper::unregisterInstrument (&inst);
        inst.audioModule.stopAllVoices();
        QNDSHelper::drainInstrument (inst);
    }

    /** Queues note-ons over the whole neck (keys 40..86, changing velocities). */
    void burst (int count)
    {
        for (int i = 0; i < count; ++i, ++nextKey)
        {
            const uint8_t bytes[3] = { 0x90, (uint8_t) (40 + nextKey % 47), (uint8_t) (20 + (nextKey * 37) % 107) };
            inst.events.push_back (QNMidiEvent::fromHostBytes (bytes, 3, (i * 7) % blockFrames));
        }
    }

    void block()
    {
        wrapper->process (buffer, blockFrames);
        inst.events.clear();
    }
};

double seconds (std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double> (d).count();
}
} // namespace

static void BM_Streaming128VoicesOffline (benchmark::State& state)
{
    Engine engine;
    const int blocks = hostRate * 10 / blockFrames;
    double worst = 0.0, total = 0.0;
    int voices = 0;
    for (auto _ : state)
    {
        engine.burst (numVoices);
        for (int b = 0; b < blocks; ++b)
        {
            // Keep the voice count up as notes end.
            if (b % 94 == 93)
                engine.burst (numVoices - engine.inst.activeVoiceCount.load());
            const auto t0 = std::chrono::steady_clock::now();
            engine.block();
            const double dt = seconds (std::chrono::steady_clock::now() - t0);
            worst = std::max (worst, dt);
            total += dt;
            voices += engine.inst.activeVoiceCount.load();
        }
        state.SetIterationTime (total);
    }
    const double blockSeconds = (double) blockFrames / hostRate;
    state.counters["x_realtime_mean"] = blockSeconds * blocks / total;
    state.counters["x_realtime_worst_block"] = blockSeconds / worst;
    state.counters["mean_voices"] = (double) voices / blocks;
}
BENCHMARK (BM_Streaming128VoicesOffline)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

static void BM_Streaming128VoicesRealTimePaced (benchmark::State& state)
{
    Engine engine;
    engine.api.offline = false;
    const int blocks = hostRate * 8 / blockFrames;
    const int underrunsBefore = QNDSHelper::underruns_.load();
    double worst = 0.0;
    int voices = 0;
    for (auto _ : state)
    {
        auto due = std::chrono::steady_clock::now();
        const auto period = std::chrono::microseconds (1000000LL * blockFrames / hostRate);
        engine.burst (numVoices);
        for (int b = 0; b < blocks; ++b)
        {
            // A burst of new notes every half second (voices are stolen when all sound).
            if (b % 94 == 93)
                engine.burst (48);
            std::this_thread::sleep_until (due);
            const auto t0 = std::chrono::steady_clock::now();
            engine.block();
            worst = std::max (worst, seconds (std::chrono::steady_clock::now() - t0));
            voices += engine.inst.activeVoiceCount.load();
            due += period;
        }
        state.SetIterationTime (blocks * (double) blockFrames / hostRate);
    }
    state.counters["underruns"] = QNDSHelper::underruns_.load() - underrunsBefore;
    state.counters["worst_block_ms"] = worst * 1000.0;
    state.counters["mean_voices"] = (double) voices / blocks;
}
BENCHMARK (BM_Streaming128VoicesRealTimePaced)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
