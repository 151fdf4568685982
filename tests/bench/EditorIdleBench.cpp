// An open plug-in window left alone on the main page, no audio: the process's
// CPU time (every thread, from getrusage) over 10 s of a running message loop.
// "cpuSecondsPerSecond" is CPU time per second of wall time; "ratioTo0.02"
// divides it by the budget of 0.02 (at most 1 meets it); "wakeUpsPerSecond"
// counts the times the process's threads were woken, which other load on the
// machine does not inflate as it does the CPU time. window:0 is the same
// process with the processor alone (no window), for the share of the window;
// window:2 has the preset browser open over 1,000 presets in 50 folders too.
//
// The measurement starts once the process's background start-up work is done:
// in a fresh cache folder the amplifier stages solve their plate-current tables
// on a worker thread (once per installation; later starts read them back), which
// alone costs about half a core for many seconds. "startupWorkSeconds" is how
// long that took before the measurement.
//
// The display: a desktop's reports its refresh rate, and JUCE's windows flush
// their repaints on a timer at that rate. A bare virtual frame buffer reports
// none, and JUCE then runs that timer at 100 per second; the benchmark gives
// it a 60 Hz mode as a monitor has ("displayHz" is what JUCE read; set
// ORVO_BENCH_DISPLAY_HZ to another rate, or 0 for the bare frame buffer).
//
// Where the time goes: every thread's CPU time and runs per second (times it
// was put on a CPU: each wake-up, and each return after being preempted) are
// printed to stderr; "mainThreadSecondsPerSecond" and
// "mainThreadRunsPerSecond" are the message thread's. The other thread under
// the program's own name is JUCE's convolution loader (its name is too long
// for the system), which polls its queue every 10 ms for the process's life.

#include "HeadlessDisplay.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "PresetComponent.h"
#include "support/BenchHelpers.h"
#include "support/DisplayBenchMain.h"
#include "support/EditorMaker.h"
#include "support/PresetTrees.h"
#include "circuit/QNTriodeTableCache.h"
#include "TempRoot.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace
{
/** One thread's scheduler figures: nanoseconds on a CPU and times it was
    put on one (each wake-up, and each return after being preempted). */
struct ThreadTimes
{
    std::string name;
    long long runNs = 0, slices = 0;
};

/** Every thread of the process by id, from /proc (Linux's schedstat). */
std::map<int, ThreadTimes> threadTimes()
{
    std::map<int, ThreadTimes> out;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                            juce::File::findDirectories))
    {
        const auto dir = entry.getFile();
        ThreadTimes t;
        std::ifstream comm (dir.getChildFile ("comm").getFullPathName().toStdString());
        std::getline (comm, t.name);
        std::ifstream sched (dir.getChildFile ("schedstat").getFullPathName().toStdString());
        long long waitNs = 0;
        if (! (sched >> t.runNs >> waitNs >> t.slices))
            continue;
        out[dir.getFileName().getIntValue()] = t;
    }
    return out;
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
        installEditorMaker();
        editor.reset (p.createEditorIfNeeded());
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.addToDesktop (0);
        window.setVisible (true);
    }
    if (state.range (0) == 2)
    {
        // The browser open over 1,000 presets in 50 folders.
        const auto presets = TempRoot::get().getChildFile ("idle-presets");
        presettrees::generate (presets, presetGlobal, 1000, 50);
        auto& manager = *p.getParameterList().files().globalPresetManager;
        manager.fillTreeNode (manager.root, presets.getFullPathName(), false);
        manager.refreshPresetList();
        auto& bar = dynamic_cast<OrvoAudioProcessorEditor&> (*editor).getHeader().getPresetBar();
        bar.buttonClicked (bar.loadButton.get());
    }
    runLoop (1000.0); // settle: first paints, tooltips, the version check's worker

    double cpu = 0.0, wall = 0.0;
    long long wakeUps = 0;
    std::map<int, ThreadTimes> before, after;
    for (auto _ : state)
    {
        before = threadTimes();
        const long long w0 = processWakeUps();
        const double c0 = processCpuSeconds();
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        runLoop (10000.0);
        wall += (juce::Time::getMillisecondCounterHiRes() - t0) / 1000.0;
        cpu += processCpuSeconds() - c0;
        wakeUps += processWakeUps() - w0;
        after = threadTimes();
    }
    // Where the time went: each thread's share, per second of wall time.
    const int mainThread = (int) getpid();
    for (const auto& [id, t] : after)
    {
        const auto& b = before.count (id) != 0 ? before[id] : ThreadTimes {};
        const double seconds = (double) (t.runNs - b.runNs) / 1.0e9, runs = (double) (t.slices - b.slices);
        if (id == mainThread)
        {
            state.counters["mainThreadSecondsPerSecond"] = seconds / juce::jmax (1.0e-9, wall);
            state.counters["mainThreadRunsPerSecond"] = runs / juce::jmax (1.0e-9, wall);
        }
        if (runs > 0)
            std::fprintf (stderr, "window:%d thread %-16s %-9s %8.5f cpu-s/s %7.1f runs/s\n", (int) state.range (0),
                          t.name.c_str(), id == mainThread ? "(message)" : "", seconds / juce::jmax (1.0e-9, wall),
                          runs / juce::jmax (1.0e-9, wall));
    }
    editor.reset();
    window.removeFromDesktop();
    const double perSecond = cpu / juce::jmax (1.0e-9, wall);
    state.counters["cpuSecondsPerSecond"] = perSecond;
    state.counters["wakeUpsPerSecond"] = (double) wakeUps / juce::jmax (1.0e-9, wall);
    state.counters["ratioTo0.02"] = perSecond / 0.02;
    state.counters["startupWorkSeconds"] = startupWork;
    // The rate JUCE read from the display (0: none, and it took 100).
    const auto* shown = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    state.counters["displayHz"] = shown != nullptr ? shown->verticalFrequencyHz.value_or (0.0) : 0.0;
}
BENCHMARK (editorIdle)->ArgName ("window")->Arg (1)->Arg (2)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
} // namespace

int main (int argc, char** argv)
{
    const char* hzText = std::getenv ("ORVO_BENCH_DISPLAY_HZ");
    return runBenchmarksOnDisplay (argc, argv, hzText != nullptr ? std::atoi (hzText) : 60, nullptr, nullptr);
}
