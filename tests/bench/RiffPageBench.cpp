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
//                written through the riff file's atomic writer, "ratioTo10ms".

#include "HeadlessDisplay.h"
#include "LocalParameters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNGRiffCommands.h"
#include "QNRiffPanelV3.h"
#include "QNRiffer.h"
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

    QNRiffPanelV3* clickRifferTab()
    {
        auto& tab = window().getHeader().getTab (QNGEditorHeader::rifferTab);
        window().buttonClicked (&tab);
        return window().getRiffPage();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Component* watch = nullptr;
    bool painted = false;
};

void resetPage()
{
    processor().getParameterList().currentPage = "main";
}

double rifferTabOnce()
{
    resetPage();
    Window w;
    // The click builds and places the page; the peer's pending repaint then
    // paints it. Where the display holds that repaint back, the window is
    // painted here as the peer would, so the figure always ends with a paint.
    static juce::Image image (juce::Image::RGB, 1250, 580, false, juce::SoftwareImageType());
    w.painted = false;
    w.watch = &w.window();
    const auto start = now();
    auto* page = w.clickRifferTab();
    if (auto* peer = w.getPeer())
        peer->performAnyPendingRepaintsNow();
    if (! w.painted)
    {
        juce::Graphics g (image);
        w.paintEntireComponent (g, true);
    }
    const double ms = now() - start;
    w.watch = nullptr;
    return page != nullptr && page->isShowing() ? ms : -1.0;
}

void report (benchmark::State& state, double total, const char* ratioName, double budgetMs)
{
    const double ms = total / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["ms"] = ms;
    state.counters[ratioName] = ms / budgetMs;
}

void rifferTab (benchmark::State& state)
{
    if (state.range (0) == 1)
        rifferTabOnce();
    double total = 0.0;
    for (auto _ : state)
    {
        const double ms = rifferTabOnce();
        if (ms < 0.0)
            return state.SkipWithError ("the page never painted (no display?)");
        total += ms;
    }
    report (state, total, "ratioTo50ms", 50.0);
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
    auto& riffer = *processor().getParameterList().riffer;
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
    auto& commands = processor().getRiffCommands();
    useRiff (riffOf (16, 0));
    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = now();
        if (! commands.rollDice())
            return state.SkipWithError ("the dice did not roll");
        total += now() - start;
        state.PauseTiming();
        processor().getParameterList().riffer->retryHandOff();
        state.ResumeTiming();
    }
    report (state, total, "ratioTo5ms", 5.0);
}

void saveRiff (benchmark::State& state)
{
    auto& commands = processor().getRiffCommands();
    auto folder = TempRoot::get().getChildFile ("bench-riffs");
    folder.createDirectory();
    useRiff (riffOf (64, 2000));
    double total = 0.0;
    for (auto _ : state)
    {
        auto& riff = *processor().getParameterList().riffer->riff;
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

BENCHMARK (rifferTab)->ArgName ("warm")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
BENCHMARK (fullRepaint)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (30);
BENCHMARK (idle)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
BENCHMARK (diceRoll)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (50);
BENCHMARK (saveRiff)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (30);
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
