#pragma once

#include "support/BenchHelpers.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

// What the page benchmarks measure alike: a full software repaint of a
// component, and the cost of an idle window (CPU, wake-ups, frames).

/** Paints the component and everything on it into an image of its size, once
    an iteration, as the window paints it; reports the mean under msName and
    over the budget under ratio. */
inline void paintLoop (benchmark::State& state, juce::Component& c, const char* ratio, double budgetMs,
                       const char* msName = "ms")
{
    juce::Image image (juce::Image::RGB, c.getWidth(), c.getHeight(), false, juce::SoftwareImageType());
    double total = 0.0;
    for (auto _ : state)
    {
        juce::Graphics g (image);
        const auto start = now();
        c.paintEntireComponent (g, true);
        total += now() - start;
    }
    reportAs (state, total, msName, ratio, budgetMs);
}

/** Times once() an iteration: the milliseconds it returns, to a page's first
    paint (negative: it never painted). Reports the mean over the 50 ms budget. */
template <typename Once>
void timeFirstPaints (benchmark::State& state, Once once)
{
    double total = 0.0;
    for (auto _ : state)
    {
        const double ms = once();
        if (ms < 0.0)
            return state.SkipWithError ("the page never painted (no display?)");
        total += ms;
    }
    report (state, total, "ratioTo50ms", 50.0);
}

/** Turns on the window's OpenGL drawing, waits up to 30 s for its context and
    lets the window settle for a second; false when no context came. */
template <class Frame>
bool startOpenGL (Frame& frame)
{
    frame.enableOpenGL();
    for (int i = 0; i < 300 && ! frame.hasContext(); ++i)
        runLoop (100.0);
    if (! frame.hasContext())
        return false;
    runLoop (1000.0);
    return true;
}

/** An idle window's cost over the benchmark's iterations. */
struct IdleFigures
{
    double cpuSeconds = 0.0, wallSeconds = 0.0;
    long long wakeUps = 0;
    int frames = 0;

    double cpuPerSecond() const { return cpuSeconds / juce::jmax (1.0e-9, wallSeconds); }

    /** Writes wakeUpsPerSecond, framesPerSecond, cpuSecondsPerSecond and
        ratioTo0.02 (the CPU seconds per second over a budget of 2 %). */
    void report (benchmark::State& state) const
    {
        const double wall = juce::jmax (1.0e-9, wallSeconds);
        state.counters["wakeUpsPerSecond"] = (double) wakeUps / wall;
        state.counters["framesPerSecond"] = frames / wall;
        state.counters["cpuSecondsPerSecond"] = cpuPerSecond();
        state.counters["ratioTo0.02"] = cpuPerSecond() / 0.02;
    }
};

/** Runs the message loop 10 s an iteration and sums what the process spent
    meanwhile and the frames the window's frame drew. */
template <class Frame>
IdleFigures idleLoop (benchmark::State& state, Frame& frame)
{
    IdleFigures f;
    for (auto _ : state)
    {
        const long long w0 = processWakeUps();
        const double c0 = processCpuSeconds(), t0 = now();
        const int f0 = frame.framesDrawn.load();
        runLoop (10000.0);
        f.wallSeconds += (now() - t0) / 1000.0;
        f.cpuSeconds += processCpuSeconds() - c0;
        f.wakeUps += processWakeUps() - w0;
        f.frames += frame.framesDrawn.load() - f0;
    }
    return f;
}

/** Writes what the window adds to the process: cpuSecondsPerSecond and
    ratioTo0.02 with it, withoutWindowSecondsPerSecond, and windowRatioTo0.02
    (the difference over a budget of 2 %). */
inline void reportWindowCost (benchmark::State& state, double withWindow, double withoutWindow)
{
    state.counters["cpuSecondsPerSecond"] = withWindow;
    state.counters["ratioTo0.02"] = withWindow / 0.02;
    state.counters["withoutWindowSecondsPerSecond"] = withoutWindow;
    state.counters["windowRatioTo0.02"] = (withWindow - withoutWindow) / 0.02;
}
