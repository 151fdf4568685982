// The tab player's cost on the audio thread and the time a load takes to reach it.
//
// - Playback: a 2,000-measure version-5 song with mixed articulations (bends,
//   tremolo bars, harmonics, slides, ties, dynamics), looping, ticked at 48 kHz
//   through the control module and the voice allocator on an instrument without
//   samples (no voice renders). Counter RealTime = seconds of song per second
//   of work (target: at least 1,000).
// - Load: a 1 MB version-5 file read on the loading thread until the audio
//   side has taken the song over (the start of the next callback). Counter
//   RatioTo50ms = the time over 50 ms (target: at most 1).
//
// Run on one core with the medians of five runs:
//   taskset -c 2 build/tests/bench_TabPlayerBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "support/BenchHelpers.h"
#include "support/BenchRoot.h"
#include "SettingsInstall.h"
#include "TempRoot.h"
#include "unit/TabTestWriters.h"

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "QNGCtrlParameterHandlers.h"
#include "QNGLocalCtrlModule.h"
#include "QNGTabGenerators.h"
#include "QNInstrument.h"
#include "QNProperty.h"
#include "QNStrummer.h"
#include "support/FakePluginApi.h"

#include <cstdlib>

namespace
{
juce::File writeSong (const juce::String& name, int measures)
{
    const auto bytes = tabtest::mixedSong (tabtest::Version::v500, measures, 1);
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

/** The plug-in services as the processor gives them to the player: changes go to the table. */
struct BenchApi : FakePluginApi
{
    void setParameterFromAudio (QNParamRow row, float value) override { table->setParameter (row, value); }
};

/** The player with its rows, the control module and an instrument without samples. */
struct BenchRig
{
    BenchApi api;
    QNInstrument inst { 1, 4096, false };
    QNGParameterList params { nullptr, nullptr, nullptr };
    QNGLocalCtrlModule ctrl { &inst, params, nullptr };
    QNStrummer strummer { &inst };
    QNGTabGenerators tab { params, inst, api };

    BenchRig()
    {
        api.table = &params;
        inst.polyphony = 16;
        inst.audioModule.initVoices (false);
        inst.controlModule = &ctrl;
        inst.setSamplerate (48000.0f);
        params.setEngineSampleRate (48000.0);
        QNGCtrlParameterHandlers::registerHandlers (params, ctrl);
        tab.registerHandlers();
        tab.player.strummer = &strummer;
        ctrl.tabPlayer = &tab.player;
        ctrl.strummer = &strummer;
        for (auto i : QNGRows::all())
            if (auto* p = params.getParam (i))
                params.setParameter (i, p->defaultValue);
        params.prepared = 1;
        QNGParameterList::ScopedAudioCallback cb (params);
    }
};

void BM_TabPlayback (benchmark::State& state)
{
    static const auto file = writeSong ("orvo-bench-2000.gp5", 2000);
    BenchRig rig;
    if (! rig.tab.loadTab (file.getFullPathName()))
    {
        state.SkipWithError ("the song did not load");
        return;
    }
    rig.params.setParameter (QNGRow::tLoopToggle, 1.0f);
    rig.params.setParameter (QNGRow::tPlayToggle, 1.0f);

    float left[512], right[512];
    float* out[2] = { left, right };
    constexpr int blocksPerIteration = 94; // about one second at 48 kHz
    for (auto _ : state)
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            QNGParameterList::ScopedAudioCallback cb (rig.params);
            rig.inst.processAudio (out, 2, 512);
            rig.inst.midiOut.clear(); // as the processor does after every block
        }
    const double seconds = (double) state.iterations() * blocksPerIteration * 512 / 48000.0;
    state.counters["RealTime"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
    if (! rig.tab.player.active)
        state.SkipWithError ("the player stopped");
}
BENCHMARK (BM_TabPlayback)->Unit (benchmark::kMillisecond);

void BM_TabLoadUntilTaken (benchmark::State& state)
{
    // About 1 MB: measures are sized from a small song.
    static const auto file = []
    {
        const auto small = tabtest::mixedSong (tabtest::Version::v500, 100, 1).size();
        return writeSong ("orvo-bench-1mb.gp5", (int) (100.0 * 1024.0 * 1024.0 / (double) small));
    }();
    BenchRig rig;
    for (auto _ : state)
    {
        const bool loaded = rig.tab.loadTab (file.getFullPathName());
        QNGParameterList::ScopedAudioCallback cb (rig.params);
        benchmark::DoNotOptimize (loaded);
    }
    state.counters["FileMB"] = (double) file.getSize() / (1024.0 * 1024.0);
    state.counters["RatioTo50ms"] = benchmark::Counter ((double) state.iterations() * 0.050,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_TabLoadUntilTaken)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    return runBenchmarksInTemporaryRoot (argc, argv);
}
