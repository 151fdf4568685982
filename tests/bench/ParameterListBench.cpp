// Construction time of the parameter table, alone and inside a whole plug-in
// instance (which also creates the 218 host parameters), so the table's share
// of plug-in start-up can be read off directly.

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "PluginProcessor.h"
#include "QNProperty.h"
#include "support/BenchHelpers.h"
#include "support/BenchRoot.h"
#include "SettingsInstall.h"
#include "TempRoot.h"

#include <cstdlib>

namespace
{
void BM_ConstructParameterList (benchmark::State& state)
{
    for (auto _ : state)
    {
        QNGParameterList list (nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize (list.params.data());
    }
}
BENCHMARK (BM_ConstructParameterList)->Unit (benchmark::kMillisecond);

void BM_ConstructPluginInstance (benchmark::State& state)
{
    for (auto _ : state)
    {
        OrvoAudioProcessor processor;
        benchmark::DoNotOptimize (&processor);
    }
}
BENCHMARK (BM_ConstructPluginInstance)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    return runBenchmarksInTemporaryRoot (argc, argv);
}
