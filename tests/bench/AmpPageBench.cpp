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

#include "HeadlessDisplay.h"
#include "LocalParameters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNAmpPanel.h"
#include "QNGParameterRowNames.h"
#include "circuit/QNTriodeTableCache.h"
#include "support/EditorMaker.h"
#include "support/TempRoot.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <sched.h>
#include <sys/resource.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
void pinToOneCore()
{
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    if (sched_getaffinity (0, sizeof (allowed), &allowed) != 0)
        return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET (cpu, &allowed))
        {
            cpu_set_t one;
            CPU_ZERO (&one);
            CPU_SET (cpu, &one);
            sched_setaffinity (0, sizeof (one), &one);
            return;
        }
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
         + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) / 1.0e6;
}

double now() { return juce::Time::getMillisecondCounterHiRes(); }

OrvoAudioProcessor& processor()
{
    static auto* p = [] {
        auto* made = new OrvoAudioProcessor();
        made->waitForLoad();
        made->getParameterList().animationsOff = true;
        return made;
    }();
    return *p;
}

/** The host's window with the plug-in's editor on the display; notes when a
    paint that reached a watched component has ended. */
struct Window : juce::Component
{
    Window()
    {
        installEditorMaker();
        editor.reset (processor().createEditorIfNeeded());
        setSize (editor->getWidth(), editor->getHeight());
        addAndMakeVisible (*editor);
        addToDesktop (0);
        setVisible (true);
        settle();
    }

    ~Window() override
    {
        editor.reset();
        removeFromDesktop();
    }

    /** Runs the messages and repaints until nothing is pending. */
    void settle()
    {
        for (int i = 0; i < 50; ++i)
        {
            if (auto* peer = getPeer())
                peer->performAnyPendingRepaintsNow();
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        }
    }

    /** Milliseconds from action() to the end of the first paint that drew
        watched (through its paint-over hook); -1 when none came. */
    double timeToPaint (juce::Component& watched, const std::function<void()>& action)
    {
        painted = false;
        watch = &watched;
        const auto start = now();
        action();
        for (int tries = 0; ! painted && tries < 200000; ++tries)
        {
            if (auto* peer = getPeer())
                peer->performAnyPendingRepaintsNow();
            if (! painted && ! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (0);
        }
        watch = nullptr;
        return painted ? now() - start : -1.0;
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        if (watch != nullptr && watch->isShowing() && g.clipRegionIntersects (getLocalArea (watch, watch->getLocalBounds())))
            painted = true;
    }

    OrvoAudioProcessorEditor& window() { return *static_cast<OrvoAudioProcessorEditor*> (editor.get()); }

    QNAmpPanel* clickAmpTab()
    {
        auto& tab = window().getHeader().getTab (QNGEditorHeader::ampTab);
        window().buttonClicked (&tab);
        return dynamic_cast<QNAmpPanel*> (window().getPages().getPage ("amp"));
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Component* watch = nullptr;
    bool painted = false;
};

/** Back to the main page and the head of a model, for the next window. */
void resetPage (int model = 0)
{
    auto& list = processor().getParameterList();
    list.currentPage = "main";
    list.ampPageView = 0;
    list.setParameter (QNGRow::ampTypeIndex, (float) model);
}

double ampTabOnce()
{
    resetPage();
    Window w;
    return w.timeToPaint (w.window(), [&w] { w.clickAmpTab(); });
}

void report (benchmark::State& state, double total, const char* ratioName, double budgetMs)
{
    const double ms = total / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["ms"] = ms;
    state.counters[ratioName] = ms / budgetMs;
}

void ampTabCold (benchmark::State& state)
{
    double total = 0.0;
    for (auto _ : state)
    {
        const double ms = ampTabOnce();
        if (ms < 0.0)
            return state.SkipWithError ("the page never painted (no display?)");
        total += ms;
    }
    report (state, total, "ratioTo50ms", 50.0);
}

void ampTabWarm (benchmark::State& state)
{
    ampTabOnce();
    double total = 0.0;
    for (auto _ : state)
    {
        const double ms = ampTabOnce();
        if (ms < 0.0)
            return state.SkipWithError ("the page never painted (no display?)");
        total += ms;
    }
    report (state, total, "ratioTo50ms", 50.0);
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
    juce::Image image (juce::Image::RGB, page->getWidth(), page->getHeight(), false, juce::SoftwareImageType());
    double total = 0.0;
    for (auto _ : state)
    {
        juce::Graphics g (image);
        const auto start = now();
        page->paintEntireComponent (g, true);
        total += now() - start;
    }
    report (state, total, "ratioTo8ms", 8.0);
}

/** Seconds of CPU per second of wall time of the whole process over 10 s of
    a running message loop. */
double cpuPerSecond (double ms)
{
    const double c0 = processCpuSeconds(), t0 = now();
    const auto end = t0 + ms;
    while (now() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
    return (processCpuSeconds() - c0) / juce::jmax (1.0e-9, (now() - t0) / 1000.0);
}

void idle (benchmark::State& state)
{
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
    state.counters["cpuSecondsPerSecond"] = withPage;
    state.counters["ratioTo0.02"] = withPage / 0.02;
    state.counters["withoutWindowSecondsPerSecond"] = alone;
    state.counters["windowRatioTo0.02"] = (withPage - alone) / 0.02;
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
    TempRoot::installForProcess();
    setenv ("NORVIK_UPDATE_SERVERS", "http://127.0.0.1:9", 1);
    prepareHeadlessDisplay();
    giveHeadlessDisplayRefreshRate (60);
    {
        juce::ScopedJuceInitialiser_GUI gui;
        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        delete &processor();
    }
    finishHeadlessDisplay();
    TempRoot::removeForProcess();
    return 0;
}
