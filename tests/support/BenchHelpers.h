#pragma once

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <sched.h>
#include <sys/resource.h>

namespace juce
{
// JUCE's own dispatch of one message or X event (the message loop's step).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** Keeps the process (and the threads it starts from now on) on the first
    core it may use, so that figures are those of one core. */
inline void pinToOneCore()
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

/** The CPU time (user and system, every thread) the process has used. */
inline double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
         + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) / 1.0e6;
}

/** How many times the process's threads went to sleep and were woken again
    (voluntary context switches, every thread). An idle window's cost is
    mostly its wake-ups, and unlike its CPU time their count does not grow
    when other processes load the machine. */
inline long long processWakeUps()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (long long) usage.ru_nvcsw;
}

/** Wall time in milliseconds, high resolution. */
inline double now() { return juce::Time::getMillisecondCounterHiRes(); }

/** Runs the message loop for a while, sleeping in the event wait. */
inline void runLoop (double ms)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false); // the controller's tick wakes it every 100 ms
}

/** Seconds of CPU per second of wall time of the whole process over ms of a
    running message loop. */
inline double cpuPerSecond (double ms)
{
    const double c0 = processCpuSeconds(), t0 = now();
    const auto end = t0 + ms;
    while (now() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
    return (processCpuSeconds() - c0) / juce::jmax (1.0e-9, (now() - t0) / 1000.0);
}

/** cpuPerSecond over ms, and the process's wake-ups per second over the same
    stretch into wakeUpsPerSecond. */
inline double cpuPerSecondAndWakeUps (double ms, double& wakeUpsPerSecond)
{
    const long long w0 = processWakeUps();
    const double t0 = now();
    const double cpu = cpuPerSecond (ms);
    wakeUpsPerSecond = (double) (processWakeUps() - w0) / juce::jmax (1.0e-9, (now() - t0) / 1000.0);
    return cpu;
}

/** The mean of total milliseconds over count (at least one) under msName, and
    that mean over the budget under ratioName. */
inline void reportMean (benchmark::State& state, double total, int64_t count, const char* msName, const char* ratioName,
                        double budgetMs)
{
    const double ms = total / (double) juce::jmax ((int64_t) 1, count);
    state.counters[msName] = ms;
    state.counters[ratioName] = ms / budgetMs;
}

/** The mean of total milliseconds over the iterations under msName, and that
    mean over the budget under ratioName. */
inline void reportAs (benchmark::State& state, double total, const char* msName, const char* ratioName, double budgetMs)
{
    reportMean (state, total, (int64_t) state.iterations(), msName, ratioName, budgetMs);
}

/** The mean of total milliseconds over the iterations as "ms", and that mean
    over the budget under ratioName. */
inline void report (benchmark::State& state, double total, const char* ratioName, double budgetMs)
{
    reportAs (state, total, "ms", ratioName, budgetMs);
}

/** Runs the benchmarks the command line selects, inside JUCE's initialiser
    (its message manager lives exactly as long as the benchmarks run).
    Returns 1 without running any when an argument is not understood. */
inline int runBenchmarks (int& argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
