// The tab view on one core, with a 300-measure, six-string version-5 song of
// mixed marks (bends, tremolo bars, harmonics, slides, ties, dynamics):
// - layout: the song read from memory, every measure and beat placed and the
//   beams found (the view draws at those places); "ratioTo50ms";
// - paint: the visible 1050 x 150 area of the view in mid-song painted into an
//   image, as the viewport shows it; "ratioTo8ms";
// - follow: 240 display frames at 60 a second while another thread moves the
//   player a beat every 5 ms: each frame reads the published place, moves the playing mark and
//   scrolls, then paints what that dirtied (the two 15-px strips, or the
//   whole visible area after a scroll); "worstFrameRatioTo16ms";
// - tabTab: in the plug-in's window on the display with that song loaded, the
//   Tab tab's click to the end of the page's first paint, warm (one page built
//   before in the process); "ratioTo50ms";
// - fullRepaint: the whole page painted as a repaint of it paints it;
//   "ratioTo8ms";
// - idle: the window left on the page, 10 s: the process's CPU seconds per
//   second, "ratioTo0.02", and the window's share, "windowRatioTo0.02".
//   taskset -c 2 build/tests/bench_TabViewBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "unit/TabTestWriters.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNGTabGenerators.h"
#include "QNTab.h"
#include "QNTabPanelV1.h"
#include "QNTabLoader.h"
#include "QNTabPlayer.h"
#include "QNTabSong.h"
#include "QNTabViewer.h"
#include "support/DisplayBenchMain.h"
#include "support/EditorBenchWindow.h"
#include "support/PageBench.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
const std::vector<uint8_t>& songBytes()
{
    static const auto bytes = tabtest::mixedSong (tabtest::Version::v500, 300, 1);
    return bytes;
}

/** A player holding the song (taken over as the audio side would) and a
    viewer the size of the page's, showing its first track. */
struct ShownSong
{
    QNTabPlayer player { nullptr, nullptr, nullptr, QNTabPlayer::Rows {} };
    std::unique_ptr<QNTabViewer> viewer;
    bool ok = false;

    ShownSong()
    {
        auto read = QNTabLoader::loadFromMemory (songBytes().data(), songBytes().size(), "/bench/mixed.gp5");
        if (! read.wasOk() || ! player.loadSong (std::move (read.song)) || ! player.adoptPendingSong())
            return;
        viewer = std::make_unique<QNTabViewer> (player, nullptr);
        viewer->setBounds (0, 0, 1050, 171);
        viewer->songLoaded();
        viewer->trackSelected (player.getLoadedTrackIndex(), { 0, 0 });
        ok = viewer->getTab().getShownTrack() != nullptr;
    }

    /** The view's visible area painted into image. */
    void paintVisible (juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Graphics g (image);
        g.setOrigin (-area.getPosition());
        g.reduceClipRegion (area);
        viewer->getTab().paintEntireComponent (g, false);
    }
};

void tabLayout (benchmark::State& state)
{
    double elapsed = 0.0;
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto read = QNTabLoader::loadFromMemory (songBytes().data(), songBytes().size(), "/bench/mixed.gp5");
        elapsed += juce::Time::getMillisecondCounterHiRes() - start;
        if (! read.wasOk())
        {
            state.SkipWithError ("the song does not read");
            return;
        }
        benchmark::DoNotOptimize (read.song->tracks[0].width);
    }
    reportAs (state, elapsed, "msPerLayout", "ratioTo50ms", 50.0);
}
BENCHMARK (tabLayout)->Unit (benchmark::kMillisecond)->UseRealTime();

void tabPaint (benchmark::State& state)
{
    ShownSong shown;
    if (! shown.ok)
        return state.SkipWithError ("no song shown");
    const auto& tab = shown.viewer->getTab();
    const juce::Rectangle<int> visible (tab.getWidth() / 2, 0, 1050, 150);
    juce::Image image (juce::Image::ARGB, visible.getWidth(), visible.getHeight(), true);
    double elapsed = 0.0;
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        shown.paintVisible (image, visible);
        elapsed += juce::Time::getMillisecondCounterHiRes() - start;
    }
    reportAs (state, elapsed, "msPerPaint", "ratioTo8ms", 8.0);
}
BENCHMARK (tabPaint)->Unit (benchmark::kMillisecond)->UseRealTime();

void tabFollow (benchmark::State& state)
{
    ShownSong shown;
    if (! shown.ok)
        return state.SkipWithError ("no song shown");
    auto& player = shown.player;
    auto& viewer = *shown.viewer;
    auto& tab = viewer.getTab();
    const auto* track = tab.getShownTrack();

    // The other thread walks the beats and publishes each place.
    std::atomic<bool> stop { false };
    std::thread publisher ([&] {
        while (! stop.load())
            for (int m = 0; m < (int) track->measures.size() && ! stop.load(); ++m)
                for (int b = 0; b < (int) track->measures[(size_t) m].beats.size() && ! stop.load(); ++b)
                {
                    player.jumpToBeat (m, b);
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
                }
    });

    juce::Image image (juce::Image::ARGB, 1050, 150, true);
    double worst = 0.0, total = 0.0;
    int64_t frames = 0, scrolls = 0, moves = 0;
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const int oldX = tab.shownBeatX(), oldView = viewer.getViewport().getViewPositionX();
        const auto place = player.getPublishedPlace();
        if (place.generation == player.getLoadedGeneration())
            viewer.follow ({ place.measure, place.beat });
        const int view = viewer.getViewport().getViewPositionX();
        scrolls += view != oldView ? 1 : 0;
        moves += tab.shownBeatX() != oldX ? 1 : 0;
        if (view != oldView)
            shown.paintVisible (image, { view, 0, 1050, 150 });
        else if (tab.shownBeatX() != oldX)
            for (int x : { oldX, tab.shownBeatX() })
                if (x >= 0)
                    shown.paintVisible (image, { x - 7, 0, 15, 150 });
        const double ms = juce::Time::getMillisecondCounterHiRes() - start;
        worst = std::max (worst, ms);
        total += ms;
        ++frames;
        // The next display frame, a sixtieth of a second on.
        std::this_thread::sleep_for (std::chrono::microseconds ((int64_t) std::max (0.0, 16667.0 - 1000.0 * ms)));
    }
    stop = true;
    publisher.join();
    state.counters["msPerFrame"] = total / (double) juce::jmax ((int64_t) 1, frames);
    state.counters["worstFrameMs"] = worst;
    state.counters["moves"] = (double) moves;
    state.counters["scrolls"] = (double) scrolls;
    state.counters["worstFrameRatioTo16ms"] = worst / 16.0;
}
BENCHMARK (tabFollow)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (240);

OrvoAudioProcessor& processor()
{
    static auto* p = [] {
        auto* made = &benchProcessor();
        auto read = QNTabLoader::loadFromMemory (songBytes().data(), songBytes().size(), "/bench/mixed.gp5");
        if (read.wasOk())
            made->getTabGenerators().loadSong (std::move (read.song));
        return made;
    }();
    return *p;
}

/** The processor, its window to open on the main page. */
OrvoAudioProcessor& onMainPage()
{
    processor().getParameterList().viewState().currentPage = "main";
    return processor();
}

/** The plug-in's window on the display, and its Tab page. */
struct Window : EditorBenchWindow
{
    Window() : EditorBenchWindow (onMainPage()) {}

    QNTabPanelV1* page() { return dynamic_cast<QNTabPanelV1*> (window().getPages().getPage ("tab")); }
    void clickTab() { EditorBenchWindow::clickTab (QNGEditorHeader::tabTab); }

    /** Milliseconds from action() to the end of the first paint with the Tab
        page showing; -1 when none came. */
    double timeToPagePaint (const std::function<void()>& action)
    {
        return timeToPaintWhen ([this] (juce::Graphics&) { return page() != nullptr && page()->isShowing(); }, action);
    }
};

double tabTabOnce()
{
    Window w;
    return w.timeToPagePaint ([&w] { w.clickTab(); });
}

void tabTab (benchmark::State& state)
{
    tabTabOnce();
    timeFirstPaints (state, tabTabOnce);
}
BENCHMARK (tabTab)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);

void fullRepaint (benchmark::State& state)
{
    Window w;
    w.clickTab();
    w.settle();
    auto* page = w.page();
    if (page == nullptr)
        return state.SkipWithError ("no tab page");
    paintLoop (state, *page, "ratioTo8ms", 8.0);
}
BENCHMARK (fullRepaint)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (30);

void idle (benchmark::State& state)
{
    // The figure without the window is that of the process with its processor,
    // also when this benchmark runs alone (made on first use otherwise).
    processor();
    double alone = 0.0, withPage = 0.0, wakeUps = 0.0;
    for (auto _ : state)
    {
        alone = cpuPerSecond (10000.0);
        Window w;
        w.clickTab();
        cpuPerSecond (1000.0);
        withPage = cpuPerSecondAndWakeUps (10000.0, wakeUps);
    }
    reportWindowCost (state, withPage, alone);
    state.counters["wakeUpsPerSecond"] = wakeUps;
}
BENCHMARK (idle)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
} // namespace

int main (int argc, char** argv)
{
    pinToOneCore();
    return runBenchmarksOnDisplay (argc, argv, 60, nullptr, [] { delete &processor(); });
}
