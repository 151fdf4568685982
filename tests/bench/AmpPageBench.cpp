// The amplifier page in the plug-in's window on the display, on one core,
// with the processor's first load over:
//   ampTab       the Amp tab's click to the end of the page's first paint
//                (the page is built on that click); "warm" after one page was
//                built in the process (image caches filled), "cold" the first;
//                "ratioTo50ms" (at most 1 meets it);
//   modelButton  a model button's click to the first paint of the new head
//                (animations off), warm, "ratioTo30ms"; modelFirstShown/N
//                each head's first showing in a fresh window;
//   fullRepaint  a paint of the whole head view, and of the cabinet view, as a
//                repaint of the view paints it (the page under it, its
//                controls, the control bar), "ratioTo8ms";
//   idle         the window left on the page with the stage on and its meters
//                running over silence, 10 s: the process's CPU seconds per
//                second (every thread), "ratioTo0.02"; the same process
//                without the window first, and the window's share of the
//                figure, "windowRatioTo0.02" (the process alone keeps the
//                convolution loader polling every 10 ms).

#include "LocalParameters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNAmpPanel.h"
#include "QNGParameterRowNames.h"
#include "circuit/QNTriodeTableCache.h"
#include "support/DisplayBenchMain.h"
#include "support/EditorBenchWindow.h"
#include "support/PageBench.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** The plug-in's window on the display, and its page's tab. */
struct Window : EditorBenchWindow
{
    QNAmpPanel* clickAmpTab()
    {
        clickTab (QNGEditorHeader::ampTab);
        return dynamic_cast<QNAmpPanel*> (window().getPages().getPage ("amp"));
    }
};

/** Back to the main page and the head of a model, for the next window. */
void resetPage (int model = 0)
{
    auto& list = benchProcessor().getParameterList();
    list.viewState().currentPage = "main";
    list.viewState().ampPageView = 0;
    list.setParameter (QNGRow::ampTypeIndex, (float) model);
}

double ampTabOnce()
{
    resetPage();
    Window w;
    return w.timeToPaint (w.window(), [&w] { w.clickAmpTab(); });
}

void ampTabCold (benchmark::State& state)
{
    timeFirstPaints (state, ampTabOnce);
}

void ampTabWarm (benchmark::State& state)
{
    ampTabOnce();
    timeFirstPaints (state, ampTabOnce);
}

/** A model's button clicked, to the first paint of its head. */
double modelOnce (Window& w, QNAmpPanel& page, int model)
{
    auto& heads = *page.headPanel;
    auto* button = heads.modelButtons[model];
    return w.timeToPaint (*heads.heads[model], [button] { button->setToggleState (true, juce::sendNotification); });
}

void modelButtonWarm (benchmark::State& state)
{
    resetPage();
    Window w;
    auto* page = w.clickAmpTab();
    w.settle();
    for (int m = 0; m < 6; ++m) // every head shown once
        modelOnce (w, *page, (m + 1) % 6);
    double total = 0.0;
    int model = 0;
    for (auto _ : state)
    {
        model = (model + 1) % 6;
        const double ms = modelOnce (w, *page, model);
        if (ms < 0.0)
            return state.SkipWithError ("the head never painted");
        total += ms;
    }
    report (state, total, "ratioTo30ms", 30.0);
}

void modelFirstShown (benchmark::State& state)
{
    double total = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        resetPage ((int) (state.range (0) + 1) % 6);
        Window w;
        auto* page = w.clickAmpTab();
        w.settle();
        state.ResumeTiming();
        const double ms = modelOnce (w, *page, (int) state.range (0));
        if (ms < 0.0)
            return state.SkipWithError ("the head never painted");
        total += ms;
    }
    report (state, total, "ratioTo30ms", 30.0);
}

/** The whole head view (0) or cabinet view (1) painted as a repaint of the
    view paints it: the page under it and every control on it, with the
    window's software renderer, into an image of the window's size. */
void fullRepaint (benchmark::State& state)
{
    resetPage();
    Window w;
    auto* page = w.clickAmpTab();
    if (state.range (0) == 1)
        page->buttonClicked (page->cabViewButton.get());
    w.settle();
    paintLoop (state, *page, "ratioTo8ms", 8.0);
}

void idle (benchmark::State& state)
{
    // The figure without the window is that of the process with its processor,
    // also when this benchmark runs alone (made on first use otherwise).
    benchProcessor();
    for (int i = 0; i < 1200 && QNTriodeTableCache::cachesBusy() > 0; ++i)
        cpuPerSecond (100.0);
    double alone = 0.0, withPage = 0.0;
    for (auto _ : state)
    {
        alone = cpuPerSecond (10000.0); // the processor alone, no window
        resetPage();
        Window w;
        auto* page = w.clickAmpTab();
        if (page == nullptr || ! page->isMetering())
            return state.SkipWithError ("the page's meters are not running");
        cpuPerSecond (1000.0); // settle
        withPage = cpuPerSecond (10000.0);
    }
    reportWindowCost (state, withPage, alone);
}

BENCHMARK (ampTabCold)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
BENCHMARK (ampTabWarm)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
BENCHMARK (modelButtonWarm)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (30);
BENCHMARK (modelFirstShown)->DenseRange (0, 5)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
BENCHMARK (fullRepaint)->ArgName ("cabinetView")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (30);
BENCHMARK (idle)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
} // namespace

int main (int argc, char** argv)
{
    pinToOneCore();
    return runBenchmarksOnDisplay (argc, argv, 60, nullptr, [] { delete &benchProcessor(); });
}
