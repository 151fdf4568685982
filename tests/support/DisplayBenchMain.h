#pragma once

#include "HeadlessDisplay.h"
#include "TempRoot.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <string>

/** The body of a benchmark program that puts windows on the display: a
    temporary root for the user's folders, no update server, the headless
    display (given refreshHz frames per second when above 0, as a monitor
    reports them, and named in the output's context), JUCE's GUI, then the benchmarks the command line selects.
    beforeRun runs once the arguments are read; afterRun before JUCE shuts
    down (to delete what the benchmarks share). */
inline int runBenchmarksOnDisplay (int argc, char** argv, int refreshHz, const std::function<void()>& beforeRun,
                                   const std::function<void()>& afterRun)
{
    TempRoot::installForProcess();
    setenv ("NORVIK_UPDATE_SERVERS", "http://127.0.0.1:9", 1);
    prepareHeadlessDisplay();
    if (refreshHz > 0)
        benchmark::AddCustomContext ("displayRefreshHz", giveHeadlessDisplayRefreshRate (refreshHz) ? std::to_string (refreshHz)
                                                                                                     : "none reported");
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            result = 1;
        else
        {
            if (beforeRun)
                beforeRun();
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            if (afterRun)
                afterRun();
        }
    }
    finishHeadlessDisplay();
    TempRoot::removeForProcess();
    return result;
}
