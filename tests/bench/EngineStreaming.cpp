// The sample engine streaming from our guitar database (bridge pickup, with
// its attack offsets as the plug-in loads them, 16384-frame buffers as
// "BufSize" installs them) at a 48 kHz host rate in 256-frame blocks:
// - Offline: 128 voices rendered as fast as possible; the speed is reported as
//   a ratio to real time, mean, 99th-percentile and worst block by the clock,
//   and mean and worst block by the rendering thread's CPU time (one core
//   renders, the disk thread reads alongside).
// - Paced: blocks released at the audio rate as a device would, with bursts of
//   new notes; counts underruns (a voice reaching a half-buffer not filled yet).
//
// The databases come from $ORVO_BENCH_DB when set, else they are synthesised
// once into the system's temporary folder ("orvo-bench-db").

#include <benchmark/benchmark.h>

#include "QNAttackOffsetFile.h"
#include "QNDBWriter.h"
#include "QNStateToggle.h"
#include "SRCWrapper.h"
#include "support/BenchDatabase.h"
#include "support/ThreadCpuTime.h"
#include "unit/EngineRig.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace
{
constexpr int hostRate = 48000;
constexpr int blockFrames = 256;
constexpr int bufSize = 16384;
constexpr int numVoices = 128;

juce::File databaseFolder() { return benchDatabaseFolder (2); }

/** The unit tests' engine rig on the guitar database, behind the output converter at the host rate. */
double seconds (std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double> (d).count();
}

struct Engine
{
    EngineRig rig { true, bufSize, numVoices };
    QNInstrument& inst = rig.inst;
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
            if (QNSamplePool::getInstance()->addDB (QNDBWriter::configFile (folder, "ORVOBg").getFullPathName(),
                                                    "ORVOBg", bufSize, context) != 0)
                return false;
            // As the plug-in loads them: with the attack offsets the accent ratio moves after each attack.
            return QNAttackOffsetFile::apply (*QNSamplePool::getInstance(), "ORVOBg", folder.getFullPathName()) > 0;
        }();
        if (! loaded)
            std::abort();
        inst.dbName = "ORVOBg";
        wrapper = std::make_unique<SRCWrapper> (inst, hostRate);
        inst.setSamplerate ((float) wrapper->src->engineRate);
    }

    /** Queues note-ons over the whole neck (keys 40..86, changing velocities). */
    void burst (int count)
    {
        for (int i = 0; i < count; ++i, ++nextKey)
            rig.noteOn (40 + nextKey % 47, 20 + (nextKey * 37) % 107, (i * 7) % blockFrames);
    }

    void block()
    {
        wrapper->process (buffer, blockFrames);
        // As the processor's callback: the events are used up, the MIDI output handed on.
        inst.events.clear();
        inst.midiOut.clear();
    }

    /** A burst of voices, then the given number of blocks, the voices topped up
        as notes end; timed (wall seconds, thread CPU seconds) after each block. */
    template <typename Timed>
    void run (int blocks, Timed timed)
    {
        burst (numVoices);
        for (int b = 0; b < blocks; ++b)
        {
            if (b % 94 == 93)
                burst (numVoices - inst.activeVoiceCount.load());
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = threadCpuSeconds();
            block();
            const double dt = seconds (std::chrono::steady_clock::now() - t0);
            const double cpu = threadCpuSeconds() - c0;
            timed (dt, cpu);
        }
    }
};

} // namespace

static void BM_Streaming128VoicesOffline (benchmark::State& state)
{
    Engine engine;
    const int blocks = hostRate * 10 / blockFrames;
    double worst = 0.0, total = 0.0, worstCpu = 0.0, totalCpu = 0.0;
    std::vector<double> times;
    times.reserve ((size_t) blocks);
    int voices = 0;
    for (auto _ : state)
    {
        engine.run (blocks, [&] (double dt, double cpu) {
            worstCpu = std::max (worstCpu, cpu);
            totalCpu += cpu;
            worst = std::max (worst, dt);
            times.push_back (dt);
            total += dt;
            voices += engine.inst.activeVoiceCount.load();
        });
        state.SetIterationTime (total);
    }
    const double blockSeconds = (double) blockFrames / hostRate;
    state.counters["x_realtime_mean"] = blockSeconds * blocks / total;
    state.counters["x_realtime_worst_block"] = blockSeconds / worst;
    // The same from the rendering thread's CPU time (what the rendering costs, without the scheduler).
    state.counters["x_realtime_mean_cpu"] = blockSeconds * blocks / totalCpu;
    state.counters["x_realtime_worst_block_cpu"] = blockSeconds / worstCpu;
    // The worst block is at the mercy of the scheduler on a shared machine; the 99th percentile less so.
    std::sort (times.begin(), times.end());
    state.counters["x_realtime_p99_block"] = blockSeconds / times[(size_t) ((double) (times.size() - 1) * 0.99)];
    state.counters["mean_voices"] = (double) voices / blocks;
}
BENCHMARK (BM_Streaming128VoicesOffline)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

static void BM_Streaming128VoicesWhileAClockRuns (benchmark::State& state)
{
    // A beat clock runs all the time (as while a strum pattern or a riff plays). This one acts only
    // when it hits and says so, so the voices still render in runs; it never hits here.
    Engine engine;
    bool flag = false;
    const double beatsPerFrame = 1.0 / hostRate;
    QNStateToggle clock (&flag);
    clock.turnOn (1000.0, 1.0, &beatsPerFrame, 0.0, false, false, false);
    engine.inst.addClock (&clock);
    const int blocks = hostRate * 5 / blockFrames;
    double total = 0.0, worst = 0.0, totalCpu = 0.0;
    for (auto _ : state)
    {
        engine.run (blocks, [&] (double dt, double cpu) {
            totalCpu += cpu;
            worst = std::max (worst, dt);
            total += dt;
        });
        state.SetIterationTime (total);
    }
    engine.inst.removeClock (&clock);
    state.counters["x_realtime_mean_cpu"] = (double) blockFrames / hostRate * blocks / totalCpu;
    const double blockSeconds = (double) blockFrames / hostRate;
    state.counters["x_realtime_mean"] = blockSeconds * blocks / total;
    state.counters["x_realtime_worst_block"] = blockSeconds / worst;
}
BENCHMARK (BM_Streaming128VoicesWhileAClockRuns)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

static void BM_Streaming128VoicesRealTimePaced (benchmark::State& state)
{
    Engine engine;
    engine.rig.api.offline = false;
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
