// A fresh plug-in instance until its first audible note: the instance is
// built, its databases load, the host prepares it and a note is played block
// by block until the output passes -60 dBFS. Cold: no other instance holds
// the databases and their files are dropped from the page cache first. Warm:
// a second instance while another one keeps the databases loaded. Next to it,
// loading the same databases into the pool alone (cold, and from the page
// cache), the baselines of the ratios.
//
// BM_FirstNoteWarm/presets:1 is the warm start with 1,000 whole-instrument
// presets in 50 folders in the global preset folder (the instance scans it).
//
// The databases come from $ORVO_BENCH_DB when set, else they are synthesised
// once into the system's temporary folder ("orvo-bench-db").

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "LocalAppInfo.h"
#include "ORVODatabaseGenerator.h"
#include "PluginProcessor.h"
#include "QNDBWriter.h"
#include "QNSamplePool.h"
#include "support/BenchDatabase.h"
#include "support/BenchHelpers.h"
#include "support/BenchRoot.h"
#include "support/PresetTrees.h"
#include "SettingsInstall.h"
#include "TempRoot.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int headFrames = 16384;

juce::File databaseFolder() { return benchDatabaseFolder (); }

/** Drops the database files' pages from the page cache. */
void evict()
{
    for (const auto& f : databaseFolder().findChildFiles (juce::File::findFiles, false, "ORVO*"))
    {
        const int fd = ::open (f.getFullPathName().toRawUTF8(), O_RDONLY);
        if (fd >= 0)
        {
            ::posix_fadvise (fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close (fd);
        }
    }
}

/** Builds an instance and plays a note until it is heard; returns the blocks it took. */
int startAndPlay (std::unique_ptr<OrvoAudioProcessor>& instance)
{
    instance = std::make_unique<OrvoAudioProcessor>();
    instance->waitForLoad();
    instance->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    for (int block = 1; block <= 400; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
        buffer.clear();
        instance->processBlock (buffer, midi);
        if (buffer.getMagnitude (0, 0, buffer.getNumSamples()) > 0.001f)
            return block;
    }
    return -1;
}

void BM_FirstNoteCold (benchmark::State& state)
{
    std::unique_ptr<OrvoAudioProcessor> instance;
    int blocks = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        instance.reset();
        evict();
        state.ResumeTiming();
        blocks = startAndPlay (instance);
    }
    instance.reset();
    if (blocks < 0)
        state.SkipWithError ("no note was heard");
    state.counters["blocks"] = blocks;
}
BENCHMARK (BM_FirstNoteCold)->Unit (benchmark::kMillisecond)->Iterations (3);

/** The global preset folder of the temporary root. */
juce::File globalPresetFolder()
{
    return juce::File (QNPresetManager::getDefaultRootPath (presetGlobal));
}

void BM_FirstNoteWarm (benchmark::State& state)
{
    const bool presets = state.range (0) != 0;
    if (presets)
        presettrees::generate (globalPresetFolder(), presetGlobal, 1000, 50);
    std::unique_ptr<OrvoAudioProcessor> first, second;
    startAndPlay (first);
    int blocks = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        second.reset();
        state.ResumeTiming();
        blocks = startAndPlay (second);
    }
    second.reset();
    first.reset();
    if (presets)
        globalPresetFolder().deleteRecursively();
    if (blocks < 0)
        state.SkipWithError ("no note was heard");
    state.counters["blocks"] = blocks;
}
BENCHMARK (BM_FirstNoteWarm)->ArgName ("presets")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (5);

/** The baseline: the pool loads the instance's two databases, cold or from the page cache. */
void databasesAlone (benchmark::State& state, bool cold)
{
    const auto folder = databaseFolder();
    auto* pool = QNSamplePool::getInstance();
    QNSamplePool::LoadContext context;
    context.instDir = folder.getFullPathName();
    const std::string main = LocalAppInfo::getInstance()->getDefaultDBName();
    int code = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (cold)
            evict();
        state.ResumeTiming();
        code += pool->addDB (QNDBWriter::configFile (folder, "ORVOCm").getFullPathName(), "ORVOCm", headFrames, context);
        code += pool->addDB (QNDBWriter::configFile (folder, main).getFullPathName(), main, headFrames, context);
        state.PauseTiming();
        pool->removeDB (main);
        pool->removeDB ("ORVOCm");
        state.ResumeTiming();
    }
    state.counters["code"] = code;
}
void BM_DatabasesAloneCold (benchmark::State& s) { databasesAlone (s, true); }
void BM_DatabasesAloneWarm (benchmark::State& s) { databasesAlone (s, false); }
BENCHMARK (BM_DatabasesAloneCold)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_DatabasesAloneWarm)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace

int main (int argc, char** argv)
{
    return runBenchmarksInTemporaryRoot (argc, argv, [] {
        if (! installSampleSettings (databaseFolder(), true, headFrames))
            std::abort();
    });
}
