// How late a 5 ms timer on the message thread runs while the host loads
// the test instrument, scans 1,000 bundles and waits on a stalled update
// server. The figure is the largest lateness, also as a ratio to 50 ms.
//
// The display is set up as a desktop session has it (HeadlessDisplay: a
// settings manager on the X server). Without one, each plug-in instance's own
// copy of JUCE runs the desktop's settings program when it builds its page,
// on the host's message thread (a VST2 page is built there), which alone
// costs 100 to 400 ms on a loaded machine.

#include "HeadlessDisplay.h"
#include "QuadrelTestPaths.h"
#include "quadrel/QuadrelTestSupport.h"
#include "quadrel/UpdateStubServer.h"

#include "params/QNUpdateCheck.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

using namespace quadrel;
using namespace quadrel::test;

namespace
{
/** A 5 ms timer that remembers its largest lateness. */
struct Probe : juce::Timer
{
    Probe() { startTimer (5); }
    ~Probe() override { stopTimer(); }
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (last > 0 && now - last - 5.0 > worst)
        {
            worst = now - last - 5.0;
            worstFrom = last;
        }
        last = now;
    }
    double last = 0, worst = 0;
    /** When the worst gap began, on the monotonic clock in ms (to find it in a profile). */
    double worstFrom = 0;
};

struct Host
{
    Host()
    {
        TempRoot::clear();
        const juce::File tone (QUADREL_TEST_TONE_BINARY);
        plugins = TempRoot::get().getChildFile ("plugins");
        cedar = makeBundle (plugins, "AZC.vst", makePlist ("Norvik Cedar"), tone);
        spruce = makeBundle (plugins, "AZS.vst", makePlist ("Norvik Spruce"), tone);
        for (int i = 0; i < 1000; ++i)
            makeBundle (plugins, "EZ" + juce::String (i).paddedLeft ('0', 3) + ".vst", makePlist ("Norvik Amberline"));
        writePluginsPath (plugins.getFullPathName());
        QNHostMainComponent::getSettingsFolder().createDirectory();
        settings.setStorageParameters (QNHostMainComponent::getHostSettingsOptions());
        host = std::make_unique<QNHostMainComponent> (settings);
        pumpUntil ([&] { return host->pluginManager.getLists()->pluginPaths.size() >= 1002; }, 60000);
    }

    juce::ApplicationProperties settings;
    juce::File plugins, cedar, spruce;
    std::unique_ptr<QNHostMainComponent> host;
};

Host& host()
{
    static Host h;
    return h;
}

void report (benchmark::State& state, double worst)
{
    state.counters["max_latency_ms"] = worst;
    state.counters["ratio_to_50ms"] = worst / 50.0;
}

/** Loads with the instrument's page (range 1) or without one (range 0): the
    page is the plug-in's own code, which JUCE runs on the message thread. */
void DuringInstrumentLoads (benchmark::State& state)
{
    auto& h = host();
    if (state.range (0) == 0)
        ::setenv ("QUADREL_TONE_EDITOR", "none", 1);
    else
        ::unsetenv ("QUADREL_TONE_EDITOR");
    double worst = 0;
    for (auto _ : state)
    {
        Probe probe;
        for (const auto& bundle : { h.cedar, h.spruce, h.cedar, h.spruce })
        {
            h.host->insertPlugin (bundle.getFullPathName());
            pumpUntil ([&] { return ! h.host->isLoading(); });
        }
        pumpFor (20);
        if (probe.worst > worst && std::getenv ("QUADREL_LATENCY_TRACE") != nullptr)
            std::cerr << "worst gap " << probe.worst << " ms from " << juce::String (probe.worstFrom / 1000.0, 4) << " s" << std::endl;
        worst = std::max (worst, probe.worst);
    }
    report (state, worst);
}

void DuringAScanOf1000Bundles (benchmark::State& state)
{
    auto& h = host();
    double worst = 0;
    for (auto _ : state)
    {
        Probe probe;
        const auto before = h.host->pluginManager.getLists();
        h.host->pluginManager.startScan();
        pumpUntil ([&] { return h.host->pluginManager.getLists() != before; }, 60000);
        pumpFor (20);
        worst = std::max (worst, probe.worst);
    }
    report (state, worst);
}

void DuringAStalledUpdateCheck (benchmark::State& state)
{
    host();
    UpdateStubServer stall ({}, 0, true);
    double worst = 0;
    for (auto _ : state)
    {
        Probe probe;
        {
            QNUpdateCheck check ({ stall.address(), {} }, "Quadrel", "1.0.3", [] (bool) {}, 3000);
            check.start();
            pumpFor (500);
        } // quitting during the stall
        pumpFor (20);
        worst = std::max (worst, probe.worst);
    }
    report (state, worst);
}
} // namespace

BENCHMARK (DuringInstrumentLoads)->Unit (benchmark::kMillisecond)->Iterations (3)->Arg (0)->Arg (1);
BENCHMARK (DuringAScanOf1000Bundles)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (DuringAStalledUpdateCheck)->Unit (benchmark::kMillisecond)->Iterations (3);

int main (int argc, char** argv)
{
    TempRoot::installForProcess();
    prepareHeadlessDisplay();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::setenv ("NORVIK_UPDATE_SERVERS", UpdateStubServer::deadAddress().toRawUTF8(), 1);
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        host().host.reset();
    }
    finishHeadlessDisplay();
    TempRoot::removeForProcess();
    return result;
}
