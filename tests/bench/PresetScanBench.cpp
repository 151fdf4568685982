// The preset model over a generated tree of 1,000 whole-instrument presets in
// 50 folders, on one core, with the files in the page cache (warm):
// - the scan of the whole tree with its flat list, against a budget of
//   200 ms (counter ratio_to_200ms) and against a plain walk of the same tree
//   that reads each file once (BM_PlainWalk, the baseline of the ratio);
// - a lookup of every listed path (usePreset by path);
// - the whole-instrument browser list filtering all presets with a search
//   text and a sort column, against a budget of 16 ms (a frame);
// - Load on the header's bar to the browser window's first paint (reported).
// Run it under a display (tools/bench.sh gives one).

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "GlobalPresetContent.h"
#include "HeadlessDisplay.h"
#include "LocalParameters.h"
#include "PresetComponent.h"
#include "QNPresetManager.h"
#include "support/PresetTrees.h"
#include "TempRoot.h"

namespace
{
constexpr int numFiles = 1000, numFolders = 50;

const juce::File& tree()
{
    static const juce::File folder = []
    {
        TempRoot::installForProcess();
        auto f = TempRoot::get().getChildFile ("presets");
        presettrees::generate (f, presetGlobal, numFiles, numFolders);
        return f;
    }();
    return folder;
}

/** The counter that reads as the mean time of one iteration over a budget. */
benchmark::Counter ratioTo (double budgetSeconds)
{
    return benchmark::Counter (budgetSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WarmScan (benchmark::State& state)
{
    auto manager = presettrees::managerOn (tree(), presetGlobal);
    if (manager->presets.size() != (size_t) numFiles)
        state.SkipWithError ("the generated tree was not listed whole");
    for (auto _ : state)
    {
        manager->fillTreeNode (manager->root, manager->root.path, false);
        manager->refreshPresetList();
        benchmark::DoNotOptimize (manager->presets.data());
    }
    state.counters["ratio_to_200ms"] = ratioTo (0.2);
}
BENCHMARK (BM_WarmScan)->Unit (benchmark::kMillisecond);

/** The baseline: the same folders walked and each file read once, whole. */
void BM_PlainWalk (benchmark::State& state)
{
    tree();
    for (auto _ : state)
    {
        size_t bytes = 0;
        for (const auto& entry : juce::RangedDirectoryIterator (tree(), true, "*", juce::File::findFiles))
        {
            juce::MemoryBlock data;
            entry.getFile().loadFileAsData (data);
            bytes += data.getSize();
        }
        benchmark::DoNotOptimize (bytes);
    }
}
BENCHMARK (BM_PlainWalk)->Unit (benchmark::kMillisecond);

void BM_LookUpEveryPath (benchmark::State& state)
{
    auto manager = presettrees::managerOn (tree(), presetGlobal);
    juce::StringArray paths;
    for (auto& p : manager->presets)
        paths.add (p.path);
    for (auto _ : state)
        for (auto& p : paths)
            manager->usePreset (p, false);
    state.counters["us_per_lookup"] = benchmark::Counter ((double) paths.size() * 1e-6,
                                                          benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_LookUpEveryPath)->Unit (benchmark::kMillisecond);
void BM_FilterGlobalList (benchmark::State& state)
{
    auto manager = presettrees::managerOn (tree(), presetGlobal);
    GlobalPresetContent panel (nullptr, nullptr, presetGlobal, *manager);
    // An author's name over every folder, sorted by time.
    panel.searchLabel->setText ("Player 3", juce::dontSendNotification);
    panel.sortColumnId = 2;
    panel.sortForwards = false;
    for (auto _ : state)
        panel.doFiltering();
    if (panel.shownPresets.empty())
        state.SkipWithError ("the search found nothing");
    state.counters["shown"] = (double) panel.shownPresets.size();
    state.counters["ratio_to_16ms"] = ratioTo (0.016);
}
BENCHMARK (BM_FilterGlobalList)->Unit (benchmark::kMillisecond);

void BM_LoadToFirstPaint (benchmark::State& state)
{
    QNGParameterList list (nullptr, nullptr, nullptr);
    auto& manager = *list.files().globalPresetManager;
    manager.fillTreeNode (manager.root, tree().getFullPathName(), false);
    manager.refreshPresetList();
    PresetComponent bar (&list, presetGlobal, nullptr);
    auto& window = *bar.loadingWindow;
    for (auto _ : state)
    {
        bar.buttonClicked (bar.loadButton.get());
        if (auto* peer = window.getPeer())
            peer->performAnyPendingRepaintsNow();
        state.PauseTiming();
        window.setVisible (false);
        state.ResumeTiming();
    }
}
BENCHMARK (BM_LoadToFirstPaint)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace

int main (int argc, char** argv)
{
    prepareHeadlessDisplay();
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    finishHeadlessDisplay();
    TempRoot::removeForProcess();
    return 0;
}
