// The settings window of the plug-in's editor on the display, on one core,
// with the processor's first load over:
//   settingsTab  the header's Settings click (the window built and put on the
//                desktop) and the window's first paint into a software image,
//                warm (one window opened in the process before), "ratioTo100ms";
//   pageTab/N    page N's tab (0 System ... 5 About) and the page's first
//                paint, the same way, "ratioTo50ms";
//   fullRepaint/N
//                a paint of the whole window on page N, "ratioTo8ms";
//   idle         the editor left with the window on the System page for 10 s:
//                the process's CPU seconds per second, "ratioTo0.02"; the
//                same process without the window first, and the window's
//                share, "windowRatioTo0.02";
//   tuneDrag     64 voices rendering (48 kHz, 256-frame blocks, paced at real
//                time on their own thread) while the sample editor, all rows
//                selected, has a Tune cell dragged a step at a time, 60 steps
//                a second: the mean block's thread CPU time against the same
//                render without edits, rounds of each in turn, "ratioToPlain"
//                (1.05 the limit). The database comes from $ORVO_BENCH_DB, else
//                it is synthesised once into the system's temporary folder
//                ("orvo-bench-db", shared with the processor benchmark).

#include "LocalAppInfo.h"
#include "ORVODatabaseGenerator.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNDBWriter.h"
#include "QNGParameterRowNames.h"
#include "QNInstrument.h"
#include "QNProperty.h"
#include "QNSampleEditor.h"
#include "QNSettingsPanelV1.h"
#include "RowTextSlider.h"
#include "support/MouseEvents.h"
#include "support/DisplayBenchMain.h"
#include "support/EditorBenchWindow.h"
#include "support/ThreadCpuTime.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <ctime>

namespace
{
/** Paints an area of the settings window into a software image, as its
    first frame would: the window's own drawing and that of every child. */
void paintArea (QNSettingsPanelV1& window, juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setOrigin (-area.getPosition());
    g.reduceClipRegion (area);
    window.paintEntireComponent (g, true);
}

struct Window : EditorBenchWindow
{

    QNSettingsPanelV1* settings() { return window().getSettingsWindow(); }

    /** Opens the settings window (closed first when open), settled. */
    QNSettingsPanelV1* open()
    {
        if (settings() != nullptr)
            clickTab (QNGEditorHeader::settingsTab);
        clickTab (QNGEditorHeader::settingsTab);
        settle();
        if (auto* s = settings())
            if (auto* peer = s->getPeer())
                peer->performAnyPendingRepaintsNow();
        return settings();
    }
};

/** The header's Settings click (the window built, laid out and put on the
    desktop) and the window's first paint. */
double settingsTabOnce (Window& w)
{
    if (w.settings() != nullptr)
        w.clickTab (QNGEditorHeader::settingsTab);
    w.settle();
    const auto start = now();
    w.clickTab (QNGEditorHeader::settingsTab);
    auto* s = w.settings();
    if (s == nullptr)
        return -1.0;
    paintArea (*s, s->getLocalBounds());
    return now() - start;
}

void settingsTab (benchmark::State& state)
{
    Window w;
    settingsTabOnce (w);
    double total = 0.0;
    for (auto _ : state)
    {
        const double ms = settingsTabOnce (w);
        if (ms < 0.0)
            return state.SkipWithError ("no settings window");
        total += ms;
    }
    report (state, total, "ratioTo100ms", 100.0);
}

/** A page's tab to the end of its first paint, from another page each time. */
void pageTab (benchmark::State& state)
{
    const int page = (int) state.range (0);
    Window w;
    auto* s = w.open();
    if (s == nullptr)
        return state.SkipWithError ("no settings window");
    const int other = page == QNSettingsPanelV1::systemPage ? QNSettingsPanelV1::aboutPage : QNSettingsPanelV1::systemPage;
    double total = 0.0;
    for (auto _ : state)
    {
        s->getTab (other).triggerClick();
        w.settle();
        const auto start = now();
        s->getTab (page).triggerClick();
        paintArea (*s, s->getPage (page).getBounds());
        const double ms = now() - start;
        total += ms;
    }
    report (state, total, "ratioTo50ms", 50.0);
}

void fullRepaint (benchmark::State& state)
{
    const int page = (int) state.range (0);
    Window w;
    auto* s = w.open();
    if (s == nullptr)
        return state.SkipWithError ("no settings window");
    s->getTab (page).triggerClick();
    w.settle();
    juce::Image image (juce::Image::ARGB, s->getWidth(), s->getHeight(), true, juce::SoftwareImageType());
    double total = 0.0;
    for (auto _ : state)
    {
        juce::Graphics g (image);
        const auto start = now();
        s->paintEntireComponent (g, true);
        total += now() - start;
    }
    report (state, total, "ratioTo8ms", 8.0);
}

void idle (benchmark::State& state)
{
    benchProcessor();
    double alone = 0.0, open = 0.0, wakeUps = 0.0;
    for (auto _ : state)
    {
        alone = cpuPerSecond (10000.0);
        Window w;
        if (w.open() == nullptr)
            return state.SkipWithError ("no settings window");
        cpuPerSecond (1000.0);
        open = cpuPerSecondAndWakeUps (10000.0, wakeUps);
    }
    state.counters["cpuSecondsPerSecond"] = open;
    state.counters["ratioTo0.02"] = open / 0.02;
    state.counters["wakeUpsPerSecond"] = wakeUps;
    state.counters["withoutWindowSecondsPerSecond"] = alone;
    state.counters["windowRatioTo0.02"] = (open - alone) / 0.02;
}

juce::File benchDatabase()
{
    if (auto* env = std::getenv ("ORVO_BENCH_DB"))
        return juce::File (env);
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvo-bench-db");
    if (! QNDBWriter::configFile (folder, "ORVOBg").existsAsFile())
    {
        auto options = ORVODatabaseGenerator::defaultSet();
        options.threads = 2;
        if (ORVODatabaseGenerator::generate (folder, options).isNotEmpty())
            return {};
    }
    return folder;
}

void tuneDrag (benchmark::State& state)
{
    const auto samples = benchDatabase();
    if (! samples.isDirectory())
        return state.SkipWithError ("no sample database");
    const auto app = LocalAppInfo::getAppCode();
    QNProperty::setKey ("inst", app, "InstDir", samples.getFullPathName());
    QNProperty::setKey ("info", app, "HasCmInst", "1");
    QNProperty::setKey ("info", app, "BufSize", "16384");

    constexpr int rate = 48000, frames = 256, wantedVoices = 70; // about 64 sounding on average
    OrvoAudioProcessor processor;
    processor.waitForLoad();
    processor.prepareToPlay (rate, frames);
    processor.setParameterFromGUI (QNGRow::playMode, 1.0f, nullptr);
    processor.setParameterFromGUI (QNGRow::ampEnabled, 0.0f, nullptr);
    processor.setParameterFromGUI (QNGRow::fxBypassed, 0.0f, nullptr);
    auto& instrument = processor.getInstrument();

    QNSampleEditor editor (nullptr, &processor.getParameterList(), &instrument);
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto& table = editor.getTable();
    table.updateContent();
    const int rows = editor.getNumRows();
    if (rows < 1)
        return state.SkipWithError ("the sample editor lists no samples");
    table.selectRangeOfRows (0, rows - 1, true);
    table.updateContent();
    for (int i = 0; i < 20; ++i)
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    auto* tune = editor.sliderAt (0, QNSampleEditor::tuneColumn);
    if (tune == nullptr)
        return state.SkipWithError (("no Tune cell: " + juce::String (rows) + " rows, table " + table.getBounds().toString()).toRawUTF8());

    // The audio thread: blocks paced at real time, each block's CPU time
    // added to the phase it ran in (0 plain, 1 edited, 2 between).
    std::atomic<int> phase { 2 };
    std::atomic<bool> stop { false };
    double cpu[2] {}, voices[2] {};
    long long blocks[2] {};
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, frames);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        int nextKey = 0;
        auto due = std::chrono::steady_clock::now();
        for (long long b = 0; ! stop.load(); ++b)
        {
            midi.clear();
            if (b % 8 == 0)
                for (int i = std::max (0, wantedVoices - instrument.activeVoiceCount.load()) + 2; --i >= 0; ++nextKey)
                {
                    const int key = 40 + nextKey % 47, at = (i * 7) % frames;
                    midi.addEvent (juce::MidiMessage::noteOff (1, key), at);
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) (20 + (nextKey * 37) % 107)), at);
                }
            const int p = phase.load();
            const double c0 = threadCpuSeconds();
            processor.processBlock (buffer, midi);
            const double used = threadCpuSeconds() - c0;
            if (p < 2)
            {
                cpu[p] += used;
                voices[p] += instrument.activeVoiceCount.load();
                ++blocks[p];
            }
            due += std::chrono::microseconds (1000000LL * frames / rate);
            std::this_thread::sleep_until (due);
        }
    });

    const auto runFor = [] (double ms, const std::function<void()>& step) {
        const auto end = now() + ms;
        auto next = now();
        while (now() < end)
        {
            if (step && now() >= next)
            {
                step();
                next += 1000.0 / 60.0;
            }
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }
    };
    runFor (1000.0, {}); // the voices come up
    int steps = 0;
    for (auto _ : state)
        for (int round = 0; round < 3; ++round)
        {
            phase = 0;
            runFor (2000.0, {});
            phase = 1;
            tune->mouseDown (mouseEventAt (*tune, { 10, 10 }));
            int k = 0, direction = 1;
            runFor (2000.0, [&] {
                ++steps;
                k += direction;
                if (k == 0 || k == 20)
                    direction = -direction;
                tune->mouseDrag (mouseEventAt (*tune, { 10, 10 }, juce::ModifierKeys::leftButtonModifier, true)
                                     .withNewPosition (juce::Point<float> (10.0f, 10.0f - (float) k)));
            });
            tune->mouseUp (mouseEventAt (*tune, { 10, 10 }));
            phase = 2;
        }
    stop = true;
    audio.join();
    processor.releaseResources();
    if (blocks[0] == 0 || blocks[1] == 0)
        return state.SkipWithError ("no blocks rendered");
    const double plain = cpu[0] / (double) blocks[0], edited = cpu[1] / (double) blocks[1];
    state.counters["plainBlockMs"] = plain * 1000.0;
    state.counters["editedBlockMs"] = edited * 1000.0;
    state.counters["ratioToPlain"] = edited / plain;
    state.counters["plainVoices"] = voices[0] / (double) blocks[0];
    state.counters["editedVoices"] = voices[1] / (double) blocks[1];
    state.counters["rows"] = rows;
    state.counters["dragSteps"] = steps;
}

BENCHMARK (settingsTab)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
BENCHMARK (pageTab)->DenseRange (0, QNSettingsPanelV1::numPages - 1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
BENCHMARK (fullRepaint)->DenseRange (0, QNSettingsPanelV1::numPages - 1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (30);
BENCHMARK (idle)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
BENCHMARK (tuneDrag)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
} // namespace

int main (int argc, char** argv)
{
    pinToOneCore();
    return runBenchmarksOnDisplay (argc, argv, 60, nullptr, [] { delete &benchProcessor(); });
}
