// The whole plug-in as a host drives it: OrvoAudioProcessor::processBlock at
// 48 kHz in 256-frame blocks on one thread, keyboard play mode, the common and
// bridge databases (with their attack offsets) streaming from 16384-frame
// buffers, the amplifier stage and the effects rack off. Notes over the whole
// neck keep about 128 voices sounding. Reported from the rendering thread's
// CPU time: the speed as a ratio to real time, voice-seconds per CPU-second,
// the 99th-percentile block against the mean block, and the blocks that strike
// notes against the others; with lag:0 every voice renders up to every event's
// frame (the reference for voices that render behind the events). NoteBurst128:
// 128 notes struck at one frame from silence (three channels over the neck),
// then held; the costliest of the 32 blocks from the burst on, in block lengths
// (the block's CPU time over its 5.3 ms of audio), worst and median over the
// rounds. Beside it the start-up of an instance until its samples are ready,
// and the cost of a host's throwaway scan instance.
//
// The databases come from $ORVO_BENCH_DB when set, else they are synthesised
// once into the system's temporary folder ("orvo-bench-db").

#include <benchmark/benchmark.h>

#include "LocalAppInfo.h"
#include "ORVODatabaseGenerator.h"
#include "PluginProcessor.h"
#include "QNDBWriter.h"
#include "QNGParameterRowNames.h"
#include "QNProperty.h"
#include "QNSamplePool.h"
#include "support/BenchDatabase.h"
#include "support/BenchHelpers.h"
#include "support/BenchRoot.h"
#include "SettingsInstall.h"
#include "TempRoot.h"
#include "support/ThreadCpuTime.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
constexpr int hostRate = 48000;
constexpr int blockFrames = 256;
constexpr int wantedVoices = 128;

juce::File databaseFolder() { return benchDatabaseFolder (2); }

} // namespace

static void BM_Processor128Voices (benchmark::State& state)
{
    OrvoAudioProcessor processor;
    processor.waitForLoad();
    // lag:0 renders every voice up to every event's frame, as the engine did before voices lagged.
    processor.getInstrument().voicesLagBehindEvents = state.range (0) != 0;
    processor.setNonRealtime (true);
    processor.prepareToPlay (hostRate, blockFrames);
    processor.setParameterFromGUI (QNGRow::playMode, 1.0f, nullptr);
    processor.setParameterFromGUI (QNGRow::ampEnabled, 0.0f, nullptr);
    processor.setParameterFromGUI (QNGRow::fxBypassed, 0.0f, nullptr); // the rack's switch: 0 is off

    juce::AudioBuffer<float> buffer (2, blockFrames);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    auto& instrument = processor.getInstrument();
    int nextKey = 0;
    // Strikes keys over the neck (40..86, changing velocities), each released and struck again.
    auto strike = [&] (int count)
    {
        for (int i = 0; i < count; ++i, ++nextKey)
        {
            const int key = 40 + nextKey % 47, at = (i * 7) % blockFrames;
            midi.addEvent (juce::MidiMessage::noteOff (1, key), at);
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) (20 + (nextKey * 37) % 107)), at);
        }
    };

    const int blocks = hostRate * 10 / blockFrames;
    std::vector<double> times;
    times.reserve ((size_t) blocks);
    double totalCpu = 0.0, voiceSeconds = 0.0, burstCpu = 0.0;
    int bursts = 0;
    for (auto _ : state)
    {
        for (int b = 0; b < blocks; ++b)
        {
            midi.clear();
            if (b % 8 == 0)
                strike (std::max (0, wantedVoices - instrument.activeVoiceCount.load()) + 6);
            const double c0 = threadCpuSeconds();
            processor.processBlock (buffer, midi);
            const double cpu = threadCpuSeconds() - c0;
            times.push_back (cpu);
            if (b % 8 == 0)
            {
                burstCpu += cpu;
                ++bursts;
            }
            totalCpu += cpu;
            voiceSeconds += instrument.activeVoiceCount.load() * (double) blockFrames / hostRate;
        }
        state.SetIterationTime (totalCpu);
    }
    const double blockSeconds = (double) blockFrames / hostRate;
    std::sort (times.begin(), times.end());
    const double mean = totalCpu / blocks;
    state.counters["x_realtime_mean_cpu"] = blockSeconds / mean;
    state.counters["voice_seconds_per_cpu_second"] = voiceSeconds / totalCpu;
    state.counters["p99_block_over_mean"] = times[(size_t) ((double) (times.size() - 1) * 0.99)] / mean;
    // The blocks that strike notes (their events split the block into many short runs) against the others.
    state.counters["burst_block_over_other"] = (burstCpu / bursts) / ((totalCpu - burstCpu) / (blocks - bursts));
    state.counters["mean_voices"] = voiceSeconds / (blocks * blockSeconds);
    processor.releaseResources();
}
BENCHMARK (BM_Processor128Voices)->ArgName ("lag")->Arg (1)->Arg (0)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

static void BM_NoteBurst128 (benchmark::State& state)
{
    OrvoAudioProcessor processor;
    processor.waitForLoad();
    processor.setNonRealtime (true);
    processor.prepareToPlay (hostRate, blockFrames);
    processor.setParameterFromGUI (QNGRow::playMode, 1.0f, nullptr);
    processor.setParameterFromGUI (QNGRow::ampEnabled, 0.0f, nullptr);
    processor.setParameterFromGUI (QNGRow::fxBypassed, 0.0f, nullptr);

    juce::AudioBuffer<float> buffer (2, blockFrames);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    auto& instrument = processor.getInstrument();
    const double blockSeconds = (double) blockFrames / hostRate;
    // Three channels over the neck, as a keyboard player's three layers: 128 distinct notes.
    auto burst = [&] (bool on)
    {
        for (int i = 0; i < wantedVoices; ++i)
        {
            const int channel = 1 + i / 43, key = 40 + i % 43;
            midi.addEvent (on ? juce::MidiMessage::noteOn (channel, key, (juce::uint8) (40 + (i * 37) % 87))
                              : juce::MidiMessage::noteOff (channel, key),
                           0);
        }
    };
    auto renderUntilSilent = [&]
    {
        for (int b = 0; b < 4000 && instrument.activeVoiceCount.load() > 0; ++b)
            processor.processBlock (buffer, midi);
    };

    std::vector<double> worst;
    int sounding = 0;
    for (auto _ : state)
    {
        double roundWorst = 0.0, roundCpu = 0.0;
        for (int b = 0; b < 32; ++b)
        {
            midi.clear();
            if (b == 0)
                burst (true);
            const double c0 = threadCpuSeconds();
            processor.processBlock (buffer, midi);
            const double cpu = threadCpuSeconds() - c0;
            roundWorst = std::max (roundWorst, cpu);
            roundCpu += cpu;
            if (b == 0)
                sounding = instrument.activeVoiceCount.load();
        }
        worst.push_back (roundWorst / blockSeconds);
        state.SetIterationTime (roundCpu);
        midi.clear();
        burst (false);
        processor.processBlock (buffer, midi);
        midi.clear();
        renderUntilSilent();
    }
    std::sort (worst.begin(), worst.end());
    state.counters["worst_block_lengths"] = worst.back();
    state.counters["median_worst_block_lengths"] = worst[worst.size() / 2];
    state.counters["voices_after_burst"] = sounding;
    processor.releaseResources();
}
BENCHMARK (BM_NoteBurst128)->Iterations (12)->UseManualTime()->Unit (benchmark::kMillisecond);

static void BM_StartUpToSamplesReady (benchmark::State& state)
{
    // Warm: the first iteration reads the files into the page cache.
    for (auto _ : state)
    {
        using Clock = std::chrono::steady_clock;
        const auto ms = [] (Clock::time_point from, Clock::time_point to)
        { return std::chrono::duration<double, std::milli> (to - from).count(); };
        const auto t0 = Clock::now();
        {
            OrvoAudioProcessor processor;
            const auto built = Clock::now();
            processor.prepareToPlay (hostRate, blockFrames);
            const auto prepared = Clock::now();
            processor.waitForLoad();
            const auto loaded = Clock::now();
            state.SetIterationTime (ms (t0, loaded) / 1000.0);
            state.counters["poolMB"] = QNSamplePool::getMemoryUsage();
            // Where the last start went: construction, prepareToPlay, and the load left after it.
            state.counters["build_ms"] = ms (t0, built);
            state.counters["prepare_ms"] = ms (built, prepared);
            state.counters["load_ms"] = ms (prepared, loaded);
        }
    }
}
BENCHMARK (BM_StartUpToSamplesReady)->Iterations (3)->UseManualTime()->Unit (benchmark::kMillisecond);

static void BM_ScanInstance (benchmark::State& state)
{
    // What a host's scan costs: an instance created, asked for its buses and parameters, and thrown away.
    for (auto _ : state)
    {
        OrvoAudioProcessor processor;
        benchmark::DoNotOptimize (processor.getParameters().size());
    }
}
BENCHMARK (BM_ScanInstance)->Iterations (3)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    const auto samples = databaseFolder();
    return runBenchmarksInTemporaryRoot (argc, argv, [&] {
        // The settings a fresh install has: the sample folder, the common database and 16384-frame buffers.
        installSampleSettings (samples, true, 16384);
    });
}
