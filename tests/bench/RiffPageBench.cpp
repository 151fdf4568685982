// The riff page in the plug-in's window on the display, on one core, with
// the processor's first load over:
//   rifferTab    the Riffer tab's click to the end of the page's first paint
//                (the page is built on that click); "warm" after one page was
//                built in the process, "cold" the first; "ratioTo50ms";
//   fullRepaint  a paint of the whole page (ruler, grid with a riff of four
//                measures, attribute row and tool bar), "ratioTo8ms";
//   idle         the window left on the page, 10 s: the process's CPU seconds
//                per second (every thread), "ratioTo0.02", and the window's
//                share over the process without it, "windowRatioTo0.02";
//   diceRoll     a roll of the dice over a riff of 16 measures with its undo
//                step and hand-off, "ratioTo5ms";
//   saveRiff     a riff of 2,000 notes given its name, folder and metadata and
//                written through the riff file's atomic writer, "ratioTo10ms";
//   saveWindow   the same riff saved through the save window's Save (fields
//                read, the copy written, the riff and the manager told),
//                "ratioTo10ms";
//   loadWindow   the riff browser over a folder of 1,000 riffs: the refresh
//                (rescan, filter, tree), "ratioTo200ms", and its ratio to a bare
//                walk of that folder measured in the same run,
//                "ratioToBareWalk".

#include "LocalParameters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNGRiffCommands.h"
#include "QNRiffPanelV3.h"
#include "QNPresetManager.h"
#include "QNRiffSaveWindowV1.h"
#include "QNRiffer.h"
#include "RiffPresetContent.h"
#include "support/PageBench.h"
#include "support/PresetTrees.h"
#include "support/DisplayBenchMain.h"
#include "support/EditorBenchWindow.h"
#include "TempRoot.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** The plug-in's window on the display, and its page's tab. */
struct Window : EditorBenchWindow
{
    QNRiffPanelV3* clickRifferTab()
    {
        clickTab (QNGEditorHeader::rifferTab);
        return window().getRiffPage();
    }
};

void resetPage()
{
    benchProcessor().getParameterList().viewState().currentPage = "main";
}

double rifferTabOnce()
{
    resetPage();
    Window w;
    // The click builds and places the page; the peer's pending repaint then
    // paints it. Where the display holds that repaint back, the window is
    // painted here as the peer would, so the figure always ends with a paint.
    static juce::Image image (juce::Image::RGB, 1250, 580, false, juce::SoftwareImageType());
    w.watchPaintsOf (&w.window());
    const auto start = now();
    auto* page = w.clickRifferTab();
    if (auto* peer = w.getPeer())
        peer->performAnyPendingRepaintsNow();
    if (! w.hasPainted())
    {
        juce::Graphics g (image);
        w.paintEntireComponent (g, true);
    }
    const double ms = now() - start;
    w.watchPaintsOf (nullptr);
    return page != nullptr && page->isShowing() ? ms : -1.0;
}

void rifferTab (benchmark::State& state)
{
    if (state.range (0) == 1)
        rifferTabOnce();
    timeFirstPaints (state, rifferTabOnce);
}

/** A riff of so many measures, strings filled with one note every other step. */
QNRiff riffOf (int measures, int notes)
{
    QNRiff r;
    r.name = "Bench";
    r.measures = measures;
    const int steps = measures * QNRiff::stepsPerMeasure (r.timeSignature);
    for (int i = 0; i < notes; ++i)
    {
        const int lane = i % 6;
        const int begin = (2 * (i / 6)) % steps;
        auto* n = r.noteLists[(size_t) lane].add (new QNRiffNote());
        n->string = lane;
        n->begin = begin;
        n->end = begin;
        n->fret = i % 12;
        n->velocity = 100;
    }
    return r;
}

void useRiff (const QNRiff& r)
{
    auto& riffer = *benchProcessor().getParameterList().live().riffer;
    *riffer.riff = r;
    riffer.riffInital (true);
}

void fullRepaint (benchmark::State& state)
{
    resetPage();
    useRiff (riffOf (4, 96));
    Window w;
    auto* page = w.clickRifferTab();
    page->riffChanged();
    w.settle();
    paintLoop (state, *page, "ratioTo8ms", 8.0);
}

void idle (benchmark::State& state)
{
    // The figure without the window is that of the process with its processor,
    // also when this benchmark runs alone (made on first use otherwise).
    benchProcessor();
    double alone = 0.0, withPage = 0.0;
    for (auto _ : state)
    {
        alone = cpuPerSecond (10000.0);
        resetPage();
        Window w;
        if (w.clickRifferTab() == nullptr)
            return state.SkipWithError ("no riff page");
        cpuPerSecond (1000.0);
        withPage = cpuPerSecond (10000.0);
    }
    state.counters["cpuSecondsPerSecond"] = withPage;
    state.counters["ratioTo0.02"] = withPage / 0.02;
    state.counters["withoutWindowSecondsPerSecond"] = alone;
    state.counters["windowRatioTo0.02"] = (withPage - alone) / 0.02;
}

void diceRoll (benchmark::State& state)
{
    auto& commands = benchProcessor().getRiffCommands();
    useRiff (riffOf (16, 0));
    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = now();
        if (! commands.rollDice())
            return state.SkipWithError ("the dice did not roll");
        total += now() - start;
    }
    report (state, total, "ratioTo5ms", 5.0);
}

void saveRiff (benchmark::State& state)
{
    auto& commands = benchProcessor().getRiffCommands();
    auto folder = TempRoot::get().getChildFile ("bench-riffs");
    folder.createDirectory();
    useRiff (riffOf (64, 2000));
    double total = 0.0;
    for (auto _ : state)
    {
        auto& riff = *benchProcessor().getParameterList().live().riffer->riff;
        const auto start = now();
        riff.path = folder.getFullPathName();
        riff.name = "Bench Save";
        riff.author = "Bench";
        riff.tempo = 96;
        if (commands.saveRiff().failed())
            return state.SkipWithError ("the riff was not written");
        total += now() - start;
    }
    report (state, total, "ratioTo10ms", 10.0);
}

void saveWindow (benchmark::State& state)
{
    auto folder = TempRoot::get().getChildFile ("bench-riffs-window");
    folder.createDirectory();
    useRiff (riffOf (64, 2000));
    auto& riff = *benchProcessor().getParameterList().live().riffer->riff;
    QNRiffSaveWindowV1 window (nullptr, &benchProcessor().getParameterList(), riff);
    window.fillFrom (0, 0, 96);
    const auto target = folder.getChildFile ("Bench Window.griff").getFullPathName();
    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = now();
        if (window.savePreset (target).failed())
            return state.SkipWithError ("the riff was not written");
        total += now() - start;
    }
    report (state, total, "ratioTo10ms", 10.0);
}

void loadWindow (benchmark::State& state)
{
    static const juce::File folder = [] {
        auto f = TempRoot::get().getChildFile ("bench-riff-folder");
        presettrees::generate (f, presetRiff, 1000, 1);
        return f;
    }();
    auto manager = presettrees::managerOn (folder, presetRiff);
    if (manager->presets.size() != 1000)
        return state.SkipWithError ("the folder was not listed whole");
    RiffPresetContent content (nullptr, &benchProcessor().getParameterList(), *manager);
    content.setSize (1220, 420);
    double total = 0.0, walk = 0.0;
    for (auto _ : state)
    {
        auto start = now();
        content.buttonClicked (content.refreshButton.get());
        total += now() - start;
        if (content.shownPresets.size() != 1000)
            return state.SkipWithError ("the browser does not list the folder");
        start = now();
        int files = 0;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.griff", juce::File::findFiles))
            files += entry.getFile().getFileName().isNotEmpty() ? 1 : 0;
        walk += now() - start;
        benchmark::DoNotOptimize (files);
    }
    report (state, total, "ratioTo200ms", 200.0);
    state.counters["bareWalkMs"] = walk / (double) state.iterations();
    state.counters["ratioToBareWalk"] = total / walk;
}

BENCHMARK (rifferTab)->ArgName ("warm")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
BENCHMARK (fullRepaint)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (30);
BENCHMARK (idle)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
BENCHMARK (diceRoll)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (50);
BENCHMARK (saveRiff)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (30);
BENCHMARK (saveWindow)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (30);
BENCHMARK (loadWindow)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
} // namespace

int main (int argc, char** argv)
{
    pinToOneCore();
    return runBenchmarksOnDisplay (argc, argv, 60, nullptr, [] { delete &benchProcessor(); });
}
