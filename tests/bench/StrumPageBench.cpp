// The strummer page in the plug-in's window on the display, on one core,
// with the processor's first load over:
//   strumTab     the Strummer tab's click to the end of the page's first paint,
//                warm (one page built in the process before), "ratioTo50ms";
//   fullRepaint  a paint of the whole page, "ratioTo8ms";
//   gridRepaint  a paint of the step grid at 16 steps, all 224 cells filled,
//                a step sounding, "ratioTo4ms";
//   mapRepaint   a paint of the chord map with six dots, "ratioTo2ms";
//   loadPattern, loadChords
//                a double click on a row of the browser (1,000 files listed)
//                to the page refreshed, warm, "ratioTo5ms"; each from a still
//                display (the window's last frame acknowledged by the X
//                server, without which its next paint waits for a frame);
//   idle         the window left on the page for 10 s, still and with a
//                pattern's sounding step moving every 125 ms: the process's
//                CPU seconds per second, "ratioTo0.02"; the same process
//                without the window first, and the window's share of the
//                figure, "windowRatioTo0.02".

#include "LocalParameters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QGStrumPanelV2.h"
#include "QNChordFileWindowsV1.h"
#include "QNChordMap.h"
#include "QNGParameterRowNames.h"
#include "QNSEQPatternWindowsV1.h"
#include "QNStrumChordSection.h"
#include "QNStrumPatternSection.h"
#include "QNStrumSEQMap.h"
#include "engine/QNSequencer.h"
#include "product/QNGStrumFiles.h"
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
    QGStrumPanelV2* clickStrumTab()
    {
        clickTab (QNGEditorHeader::strummerTab);
        return dynamic_cast<QGStrumPanelV2*> (window().getPages().getPage ("strum"));
    }
};

void resetPage() { benchProcessor().getParameterList().viewState().currentPage = "main"; }

double strumTabOnce()
{
    resetPage();
    Window w;
    return w.timeToPaint (w.window(), [&w] { w.clickStrumTab(); });
}

void strumTabWarm (benchmark::State& state)
{
    strumTabOnce();
    timeFirstPaints (state, strumTabOnce);
}

/** Fills every cell of the edited pattern's 16 steps and makes a step sound. */
void fillPattern()
{
    auto& list = benchProcessor().getParameterList();
    auto* pattern = list.live().sequencer->getEditedPattern();
    pattern->notes.clear();
    for (int row = 0; row < QNStrumSEQMap::numRows; ++row)
        for (int step = 0; step < 16; ++step)
            pattern->notes.push_back ({ QNStrumSEQMap::strumSEQNotes_[(size_t) row], 20 + 7 * step, step, step });
    list.live().sequencer->playingStep = 5;
}

/** The page on a full pattern, settled, and its repaint timed in paint(). */
template <typename Paint>
void onFilledPage (Paint paint)
{
    resetPage();
    Window w;
    auto* page = w.clickStrumTab();
    fillPattern();
    page->patternChanged();
    w.settle();
    paint (*page);
}

void fullRepaint (benchmark::State& state)
{
    onFilledPage ([&] (auto& page) { paintLoop (state, page, "ratioTo8ms", 8.0); });
}

void gridRepaint (benchmark::State& state)
{
    onFilledPage ([&] (auto& page) { paintLoop (state, page.getPatternSection().getGrid(), "ratioTo4ms", 4.0); });
}

void mapRepaint (benchmark::State& state)
{
    resetPage();
    Window w;
    auto* page = w.clickStrumTab();
    auto& list = benchProcessor().getParameterList();
    list.setParameter (QNGRow::sChordIndex, 0.0f);
    const int frets[] = { 3, 3, 2, 0, 1, 0 };
    std::copy (std::begin (frets), std::end (frets), std::begin (list.live().editedChordBank[0].frets));
    page->getChordSection().refreshMap();
    w.settle();
    paintLoop (state, page->getChordSection().getMap(), "ratioTo2ms", 2.0);
}

/** 1,000 files of a kind in its root folder, written once. */
void fillFolder (PresetType kind)
{
    auto& list = benchProcessor().getParameterList();
    auto* manager = list.files().getPresetManager (kind);
    const juce::File root (manager->root.path);
    root.createDirectory();
    if (root.getNumberOfChildFiles (juce::File::findFiles) >= 1000)
        return;
    juce::String error;
    for (int i = 0; i < 1000; ++i)
    {
        const auto name = juce::String ("File") + juce::String (i).paddedLeft ('0', 4);
        if (kind == presetPattern)
        {
            QNSEQPattern p;
            p.name = name;
            p.notes.push_back ({ QNStrumSEQMap::strumSEQNotes_[0], 90, 0, 0 });
            QNGStrumFiles::writeDocument (*QNGStrumFiles::createPatternXml (p), root.getChildFile (name + ".strumseq"), error);
        }
        else
        {
            QNChordFile record;
            record.name = name;
            auto document = benchProcessor().getStrumGenerators().createChordsXml (record, list.live().editedChordBank.data());
            QNGStrumFiles::writeDocument (*document, root.getChildFile (name + ".chords"), error);
        }
    }
}

template <typename WindowType>
void loadFromBrowser (benchmark::State& state, PresetType kind)
{
    fillFolder (kind);
    resetPage();
    Window w;
    auto* page = w.clickStrumTab();
    auto& list = benchProcessor().getParameterList();
    list.live().chordFile.saved = true;
    for (auto& p : list.live().patterns)
        p.saved = true;
    WindowType* browser = nullptr;
    if constexpr (std::is_same_v<WindowType, QNChordFileLoadWindowV1>)
    {
        page->getChordSection().getLoadButton().triggerClick();
        w.settle();
        browser = page->getChordLoadWindow();
    }
    else
    {
        page->getPatternSection().getLoadButton().triggerClick();
        w.settle();
        browser = page->getPatternLoadWindow();
    }
    if (browser == nullptr || browser->content == nullptr || browser->content->getNumRows() < 1000)
        return state.SkipWithError ("the browser did not list the files");
    // One load first, untimed: the page is warm, as in the other figures.
    int row = 0;
    browser->content->onRowDoubleClicked (row);
    double total = 0.0;
    for (auto _ : state)
    {
        row = (row + 7) % 1000;
        // The page's last frame on the screen first: the load does not wait for it.
        w.settleFrames();
        const double ms = w.timeToPaint (*page, [&] { browser->content->onRowDoubleClicked (row); });
        if (ms < 0.0)
            return state.SkipWithError ("the page never refreshed");
        total += ms;
    }
    browser->setVisible (false);
    report (state, total, "ratioTo5ms", 5.0);
}

void loadPattern (benchmark::State& state) { loadFromBrowser<QNSEQPatternLoadWindowV1> (state, presetPattern); }
void loadChords (benchmark::State& state) { loadFromBrowser<QNChordFileLoadWindowV1> (state, presetChordBank); }

/** The tick of the playing case, every 125 ms on the message thread. */
struct StepTimer : juce::Timer
{
    std::function<void()> tick;
    void timerCallback() override { tick(); }
};

double cpuPerSecond (double ms, const std::function<void()>& tick = {})
{
    // The loop waits for its messages as a host's does: polling the queue
    // here would count the benchmark's own wake-ups against the window. The
    // processor's tick posts one every 100 ms, with or without a window.
    StepTimer steps;
    steps.tick = tick;
    const double c0 = processCpuSeconds(), t0 = now();
    const auto end = t0 + ms;
    if (tick)
    {
        tick();
        steps.startTimer (125);
    }
    while (now() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
    steps.stopTimer();
    return (processCpuSeconds() - c0) / juce::jmax (1.0e-9, (now() - t0) / 1000.0);
}

void idle (benchmark::State& state)
{
    // The figure without the window is that of the process with its processor,
    // also when this benchmark runs alone (made on first use otherwise).
    benchProcessor();
    double alone = 0.0, still = 0.0, playing = 0.0, wakeUps = 0.0;
    for (auto _ : state)
    {
        alone = cpuPerSecond (10000.0); // the processor alone, no window
        resetPage();
        Window w;
        auto* page = w.clickStrumTab();
        fillPattern();
        page->patternChanged();
        cpuPerSecond (1000.0);
        still = cpuPerSecondAndWakeUps (10000.0, wakeUps);
        int step = 0;
        auto& sequencer = *benchProcessor().getParameterList().live().sequencer;
        playing = cpuPerSecond (10000.0, [&] {
            sequencer.playingStep = step = (step + 1) % 16;
            benchProcessor().getController().raiseUpdateFlag (QNPluginController::flagPatternGrid);
            benchProcessor().getController().processGuiUpdate();
        });
    }
    reportWindowCost (state, still, alone);
    state.counters["wakeUpsPerSecond"] = wakeUps;
    state.counters["playingSecondsPerSecond"] = playing;
    state.counters["playingRatioTo0.02"] = playing / 0.02;
    state.counters["playingWindowRatioTo0.02"] = (playing - alone) / 0.02;
}

BENCHMARK (strumTabWarm)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
BENCHMARK (fullRepaint)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (30);
BENCHMARK (gridRepaint)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (100);
BENCHMARK (mapRepaint)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (100);
BENCHMARK (loadPattern)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (20);
BENCHMARK (loadChords)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (20);
BENCHMARK (idle)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
} // namespace

int main (int argc, char** argv)
{
    pinToOneCore();
    return runBenchmarksOnDisplay (argc, argv, 60, nullptr, [] { delete &benchProcessor(); });
}
