// An open plug-in window left alone on the main page, no audio: the process's
// CPU time (every thread, from getrusage) over 10 s of a running message loop.
// "cpuSecondsPerSecond" is CPU time per second of wall time; "ratioTo0.02"
// divides it by the budget of 0.02 (at most 1 meets it). window:0 is the same
// process with the processor alone (no window), for the share of the window.
//
// The measurement starts once the process's background start-up work is done:
// in a fresh cache folder the amplifier stages solve their plate-current tables
// on a worker thread (once per installation; later starts read them back), which
// alone costs about half a core for many seconds. "startupWorkSeconds" is how
// long that took before the measurement.

#include "HeadlessDisplay.h"
#include "PluginProcessor.h"
#include "circuit/QNTriodeTableCache.h"
#include "support/TempRoot.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <sys/resource.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
         + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) / 1.0e6;
}

/** Runs the message loop for a while, sleeping in the event wait. */
void runLoop (double ms)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false); // the controller's tick wakes it every 100 ms
}

void editorIdle (benchmark::State& state)
{
    OrvoAudioProcessor p;
    p.waitForLoad();
    const double startupBegin = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < 1200 && QNTriodeTableCache::cachesBusy() > 0; ++i)
        runLoop (100.0);
    const double startupWork = (juce::Time::getMillisecondCounterHiRes() - startupBegin) / 1000.0;
    if (QNTriodeTableCache::cachesBusy() > 0)
    {
        state.SkipWithError ("the amplifier tables were still building after 120 s");
        return;
    }
    juce::Component window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (state.range (0) != 0)
    {
        editor.reset (p.createEditorIfNeeded());
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.addToDesktop (0);
        window.setVisible (true);
    }
    runLoop (1000.0); // settle: first paints, tooltips, the version check's worker

    double cpu = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        const double c0 = processCpuSeconds();
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        runLoop (10000.0);
        wall += (juce::Time::getMillisecondCounterHiRes() - t0) / 1000.0;
        cpu += processCpuSeconds() - c0;
    }
    editor.reset();
    window.removeFromDesktop();
    const double perSecond = cpu / juce::jmax (1.0e-9, wall);
    state.counters["cpuSecondsPerSecond"] = perSecond;
    state.counters["ratioTo0.02"] = perSecond / 0.02;
    state.counters["startupWorkSeconds"] = startupWork;
}
BENCHMARK (editorIdle)->ArgName ("window")->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
} // namespace

int main (int argc, char** argv)
{
    TempRoot::installForProcess();
    setenv ("NORVIK_UPDATE_SERVERS", "http://127.0.0.1:9", 1);
    prepareHeadlessDisplay();
    {
        juce::ScopedJuceInitialiser_GUI gui;
        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    finishHeadlessDisplay();
    TempRoot::removeForProcess();
    return 0;
}
