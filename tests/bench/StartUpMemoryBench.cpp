// A fresh plug-in instance with the database files in the page cache and no
// other instance holding the databases:
// - StartToSamplesReady: the instance is built and prepared at 48 kHz, as a
//   host does, and has loaded its databases (common + bridge pickup,
//   streaming with 16384-frame heads; the load starts with the preparation).
//   firstMs is the process's first start (it builds the process-wide tables),
//   laterMs the median of the later ones; buildMs, prepareMs and loadWaitMs
//   the medians of the later starts' steps (the load runs from the
//   preparation on, so loadWaitMs is what is left of it); cpuMs the median
//   CPU time of the process (all threads) per later start, which a loaded
//   machine stretches less than the wall time. The amplifier's
//   table cache lives in the system's temporary folder ("orvo-bench-cache")
//   across runs, as an installed instrument's cache does.
// - OneNotePeakMemory: the process's peak resident memory while an instance
//   starts so and plays one note for two seconds in 256-frame blocks; next to
//   it the pool's count of preloaded sample data and that count per loaded
//   sample. The peak is the process's: run it on its own
//   (--benchmark_filter=OneNotePeakMemory).
//
// The databases come from $ORVO_BENCH_DB when set, else they are synthesised
// once into the system's temporary folder ("orvo-bench-db").

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "ORVODatabaseGenerator.h"
#include "PluginProcessor.h"
#include "QNDBWriter.h"
#include "QNSamplePool.h"
#include "support/BenchDatabase.h"
#include "support/BenchHelpers.h"
#include "support/BenchRoot.h"
#include "SettingsInstall.h"
#include "TempRoot.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace
{
constexpr int headFrames = 16384;

juce::File databaseFolder() { return benchDatabaseFolder (); }

/** A field of /proc/self/status in MiB ("VmHWM", "VmRSS"). */
double statusMiB (const std::string& field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind (field + ":", 0) == 0)
            return std::atof (line.c_str() + field.size() + 1) / 1024.0;
    return 0.0;
}

/** The CPU time of the whole process (every thread), user and system, in milliseconds. */
double processCpuMs()
{
    return 1000.0 * processCpuSeconds();
}

/** Starts counting the peak afresh (Linux: "5" to clear_refs resets VmHWM). */
void resetPeak()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

void BM_StartToSamplesReady (benchmark::State& state)
{
    std::unique_ptr<OrvoAudioProcessor> instance;
    // Whole start, then its steps: built, prepared, and the wait for the load that runs meanwhile.
    std::vector<double> times, builds, prepares, waits, cpu;
    using Clock = std::chrono::steady_clock;
    auto ms = [] (Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double, std::milli> (to - from).count(); };
    for (auto _ : state)
    {
        state.PauseTiming();
        instance.reset();
        state.ResumeTiming();
        const double cpuBefore = processCpuMs();
        const auto start = Clock::now();
        instance = std::make_unique<OrvoAudioProcessor>();
        const auto built = Clock::now();
        instance->prepareToPlay (48000.0, 256);
        const auto prepared = Clock::now();
        instance->waitForLoad();
        const auto loaded = Clock::now();
        times.push_back (ms (start, loaded));
        builds.push_back (ms (start, built));
        prepares.push_back (ms (built, prepared));
        waits.push_back (ms (prepared, loaded));
        cpu.push_back (processCpuMs() - cpuBefore);
    }
    auto laterMedian = [] (const std::vector<double>& all)
    {
        std::vector<double> later (all.begin() + 1, all.end());
        std::sort (later.begin(), later.end());
        return later.empty() ? 0.0 : later[later.size() / 2];
    };
    state.counters["poolMiB"] = QNSamplePool::getMemoryUsage();
    state.counters["firstMs"] = times.front();
    state.counters["laterMs"] = laterMedian (times);
    state.counters["buildMs"] = laterMedian (builds);
    state.counters["prepareMs"] = laterMedian (prepares);
    state.counters["loadWaitMs"] = laterMedian (waits);
    state.counters["cpuMs"] = laterMedian (cpu);
    instance.reset();
}
BENCHMARK (BM_StartToSamplesReady)->Unit (benchmark::kMillisecond)->Iterations (6);

void BM_OneNotePeakMemory (benchmark::State& state)
{
    double peak = 0.0, pool = 0.0, before = 0.0, built = 0.0, loaded = 0.0, prepared = 0.0, loadPeak = 0.0;
    size_t samples = 0;
    for (auto _ : state)
    {
        before = statusMiB ("VmRSS");
        resetPeak();
        {
            auto instance = std::make_unique<OrvoAudioProcessor>();
            built = statusMiB ("VmRSS");
            instance->waitForLoad();
            loaded = statusMiB ("VmRSS");
            loadPeak = statusMiB ("VmHWM");
            instance->prepareToPlay (48000.0, 256);
            prepared = statusMiB ("VmRSS");
            juce::AudioBuffer<float> buffer (2, 256);
            for (int block = 0; block < 2 * 48000 / 256; ++block)
            {
                juce::MidiBuffer midi;
                if (block == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
                buffer.clear();
                instance->processBlock (buffer, midi);
            }
            pool = QNSamplePool::getMemoryUsage();
            samples = 0;
            for (auto& g : QNSamplePool::getInstance()->groups)
                for (auto& c : g->cycleGroups)
                    samples += c->samples.size();
            peak = statusMiB ("VmHWM");
        }
    }
    state.counters["peakMiB"] = peak;
    state.counters["poolMiB"] = pool;
    state.counters["peakOverPoolMiB"] = peak - pool;
    state.counters["before MiB"] = before;
    // Resident memory after each step, the pool not counted.
    state.counters["builtMiB"] = built;
    state.counters["loadedOverPoolMiB"] = loaded - pool;
    state.counters["preparedOverPoolMiB"] = prepared - pool;
    state.counters["loadPeakOverPoolMiB"] = loadPeak - pool;
    state.counters["samples"] = (double) samples;
    state.counters["poolKiBPerSample"] = samples > 0 ? pool * 1024.0 / (double) samples : 0.0;
}
BENCHMARK (BM_OneNotePeakMemory)->Unit (benchmark::kMillisecond)->Iterations (1);
} // namespace

int main (int argc, char** argv)
{
    return runBenchmarksInTemporaryRoot (argc, argv, [] {
        const auto cache = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvo-bench-cache");
        cache.createDirectory();
        ::setenv ("XDG_CACHE_HOME", cache.getFullPathName().toRawUTF8(), 1);
        if (! installSampleSettings (databaseFolder(), true, headFrames))
            std::abort();
    });
}
