// The riff note grid at its largest: a 64-measure riff of 2,000 notes on every
// lane (labels, articulation runs, bends, vibrato and legato marks), 500 of
// them selected. On one core:
// - repaint: the visible 1088 x 165 area painted into an image, as the
//   viewport shows it; "ratioTo8ms" divides its time by 8 ms;
// - drag: the 500 notes moved by a step with every mouse event (each event
//   crosses a cell and rebuilds the moved notes); "ratioTo2ms" per event;
// - undo and redo of that move; "ratioTo5ms" each.

#include "HeadlessDisplay.h"
#include "support/BenchHelpers.h"
#include "support/DisplayBenchMain.h"
#include "support/RiffGridRig.h"

#include "QNRiffGridTools.h"

#include <benchmark/benchmark.h>

namespace
{
/** The largest riff: notes every 4 steps on each lane (2,000 in all), every
    fourth note selected. The pressed note is the first selected one of the
    lowest string. */
struct LargeRiff
{
    RiffGridRig r { 64 };
    juce::Point<int> pressAt;

    LargeRiff()
    {
        const int steps = r.steps();
        int made = 0;
        std::vector<QNRiffNote::Id> chosen;
        for (int k = 0; k < steps / 4 && made < 2000; ++k)
            for (int lane : { 0, 1, 2, 3, 4, 5, 6, 7 })
            {
                if (made == 2000)
                    break;
                const int begin = 4 * k + lane % 3;
                auto* n = r.note (lane, begin, begin + (k % 2), (k + lane) % 12, 20 + (k * 7 + lane * 13) % 100);
                n->articulation = lane == 6 ? k % 9 : (k / 3) % 4;
                n->legato = k % 5 == 0 ? 1 + k % 3 : 0;
                if (k % 7 == 0)
                    n->setBendType (1 + k % 3);
                n->vibrato = k % 6 == 0 ? 30 : 0;
                n->direction = k % 2 == 0;
                if (made++ % 4 == 0)
                    chosen.push_back (n->id);
            }
        r.startHistory();
        for (auto id : chosen)
            r.state().selection.add (id);
        pressAt = RiffGridRig::cell (0, 0);
        r.host.audition = false;
    }
};

void riffGridRepaint (benchmark::State& state)
{
    LargeRiff big;
    auto& grid = *big.r.grid;
    // The view stands in the riff's middle.
    const juce::Rectangle<int> visible (34 * 16 * 30, 0, 1088, 165);
    juce::Image image (juce::Image::ARGB, visible.getWidth(), visible.getHeight(), true);

    double elapsed = 0.0;
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        juce::Graphics g (image);
        g.setOrigin (-visible.getPosition());
        g.reduceClipRegion (visible);
        grid.paintEntireComponent (g, false);
        elapsed += juce::Time::getMillisecondCounterHiRes() - start;
    }
    reportAs (state, elapsed, "msPerRepaint", "ratioTo8ms", 8.0);
}
BENCHMARK (riffGridRepaint)->Unit (benchmark::kMillisecond)->UseRealTime();

void riffGridDrag (benchmark::State& state)
{
    LargeRiff big;
    auto& r = big.r;
    const auto shift = RiffGridRig::shift();
    r.move (big.pressAt, shift);
    r.press (big.pressAt, shift);
    if (r.grid->getSelectedNotes().size() != 500)
    {
        state.SkipWithError ("the selection is not 500 notes");
        return;
    }

    double elapsed = 0.0;
    int64_t events = 0;
    for (auto _ : state)
    {
        // One step on, one step back: every event crosses a cell.
        const auto to = big.pressAt.translated (events % 2 == 0 ? 34 : 0, 0);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        r.drag (to, shift);
        elapsed += juce::Time::getMillisecondCounterHiRes() - start;
        ++events;
    }
    r.release (big.pressAt, shift);
    reportMean (state, elapsed, events, "msPerEvent", "ratioTo2ms", 2.0);
}
BENCHMARK (riffGridDrag)->Unit (benchmark::kMillisecond)->UseRealTime();

void riffGridUndoRedo (benchmark::State& state)
{
    LargeRiff big;
    auto& r = big.r;
    const auto shift = RiffGridRig::shift();
    r.gesture (big.pressAt, { big.pressAt.translated (34, 0) }, shift);
    if (r.riffer().getHistoryIndex() != 1)
    {
        state.SkipWithError ("the move made no undo step");
        return;
    }

    double undoMs = 0.0, redoMs = 0.0;
    for (auto _ : state)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        r.key ('z', RiffGridRig::command());
        undoMs += juce::Time::getMillisecondCounterHiRes() - start;
        start = juce::Time::getMillisecondCounterHiRes();
        r.key ('z', RiffGridRig::mods (false, true, true, false));
        redoMs += juce::Time::getMillisecondCounterHiRes() - start;
        // What the audio thread would take, so the ring never fills.
        r.riffer().checkAndUpdateRiff();
    }
    const double n = (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["msPerUndo"] = undoMs / n;
    state.counters["msPerRedo"] = redoMs / n;
    state.counters["undoRatioTo5ms"] = undoMs / n / 5.0;
    state.counters["redoRatioTo5ms"] = redoMs / n / 5.0;
    if (r.host.alerts != 0)
        state.SkipWithError ("undo or redo was refused");
}
BENCHMARK (riffGridUndoRedo)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace

int main (int argc, char** argv)
{
    pinToOneCore();
    return runBenchmarksOnDisplay (argc, argv, 0, nullptr, nullptr);
}
