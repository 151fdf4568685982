// What bound controls cost the audio thread and the controller's tick.
//
// audioChanges/controls/prepared: one audio block's worth of setParameterFromAudio
// calls, one on each of 70 effect rows, inside the audio callback with an
// editor open, with 0 text sliders bound or one on each of the 70 rows. The
// ratio of controls = 70 to controls = 0 (CPU time) is what the controls add.
// prepared = 1 is the instance as it plays (the rows' engine work runs, the
// equaliser's rows log a line); prepared = 0 leaves the engine work out, so
// the ratio shows the store and the marks alone.
//
// tick/dirty: the controller's 100 ms tick with the 70 text sliders bound;
// dirty = 1 after every row was changed (70 refreshes), 0 with nothing marked.
// "ratioToTickPeriod" divides the time by the 100 ms between two ticks.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "QNParamFloat.h"
#include "QNProperty.h"
#include "QNTextSlider.h"
#include "PluginProcessor.h"
#include "support/BenchRoot.h"
#include "support/EditorMaker.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int numControls = 70;

/** An instance with its editor open and the first 70 number rows of the
    effects rack, where the pages put most of their text sliders. */
struct Instance
{
    explicit Instance (bool prepare)
    {
        if (prepare)
        {
            processor.prepareToPlay (48000.0, 256);
            processor.waitForLoad();
        }
        installEditorMaker();
        editor.reset (processor.createEditorIfNeeded());
        processor.getController().stopTimer();
        auto& list = processor.getParameterList();
        for (auto i : QNGRows::Range (QNGRow::fxCompAttackTime, QNGRow::mReleaseTime))
            if (auto* p = dynamic_cast<QNParamFloat*> (list.getParam (i)); p != nullptr && p->max > p->min)
                if ((int) rows.size() < numControls)
                    rows.push_back (i);
    }
    ~Instance()
    {
        sliders.clear();
        editor.reset();
    }

    void bindSliders()
    {
        for (auto row : rows)
            sliders.push_back (std::make_unique<QNTextSlider> (nullptr, 0.01, nullptr, 0, &processor.getParameterList(), row, "bench", false));
    }

    /** One block of changes from the audio thread: every row once. */
    void changeEveryRow (float phase)
    {
        auto& list = processor.getParameterList();
        QNGParameterList::ScopedAudioCallback callback (list);
        for (auto row : rows)
        {
            auto* p = list.getParam (row);
            processor.setParameterFromAudio (row, p->min + (p->max - p->min) * phase);
        }
    }

    OrvoAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::vector<QNGRow> rows;
    std::vector<std::unique_ptr<QNTextSlider>> sliders;
};

void audioChanges (benchmark::State& state)
{
    Instance instance (state.range (1) != 0);
    if ((int) instance.rows.size() != numControls)
    {
        state.SkipWithError ("fewer than 70 number rows");
        return;
    }
    if (state.range (0) > 0)
        instance.bindSliders();
    int n = 0;
    for (auto _ : state)
        instance.changeEveryRow ((float) (++n % 64) / 64.0f);
    state.counters["callsPerBlock"] = numControls;
    state.counters["boundControls"] = (double) instance.sliders.size();
}
BENCHMARK (audioChanges)->ArgsProduct ({ { 0, numControls }, { 1, 0 } })->ArgNames ({ "controls", "prepared" })->Unit (benchmark::kMicrosecond);

void tick (benchmark::State& state)
{
    Instance instance (true);
    instance.bindSliders();
    auto& controller = instance.processor.getController();
    int n = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        if (state.range (0) > 0)
            instance.changeEveryRow ((float) (++n % 64) / 64.0f);
        const auto start = std::chrono::steady_clock::now();
        controller.processGuiUpdate();
        const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (elapsed);
        seconds += elapsed;
    }
    const double ms = seconds * 1000.0 / (double) std::max<benchmark::IterationCount> (1, state.iterations());
    state.counters["msPerTick"] = ms;
    state.counters["ratioToTickPeriod"] = ms / 100.0;
}
BENCHMARK (tick)->Arg (0)->Arg (1)->ArgName ("dirty")->UseManualTime()->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    return runBenchmarksInTemporaryRoot (argc, argv, [] {
        // The plug-in window's update check asks no one.
        ::setenv ("NORVIK_UPDATE_SERVERS", "http://127.0.0.1:9", 1);
        writeEmptyAppSettings();
    });
}
