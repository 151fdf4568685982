// Construction time of the parameter table, alone and inside a whole plug-in
// instance (which also creates the 218 host parameters), so the table's share
// of plug-in start-up can be read off directly.

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "PluginProcessor.h"
#include "QNProperty.h"

#include <cstdlib>

namespace
{
/** Points every folder the plug-in touches into a temporary root, with an
    installed settings file, so the benchmark never reads or writes the real ones. */
juce::File installTemporaryRoot()
{
    auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("orvo-bench-" + juce::String (juce::Time::currentTimeMillis()));
    for (auto [name, sub] : { std::pair { "NORVIK_APPS_DIR", "Applications" }, { "XDG_DATA_HOME", "data" },
                              { "XDG_CONFIG_HOME", "config" }, { "XDG_CACHE_HOME", "cache" }, { "HOME", "home" } })
    {
        root.getChildFile (sub).createDirectory();
        ::setenv (name, root.getChildFile (sub).getFullPathName().toRawUTF8(), 1);
    }

    auto settings = QNProperty::getSettingsFile ("info", LocalAppInfo::getInstance()->getAppName());
    settings.getParentDirectory().createDirectory();
    settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<plist version=\"1.0\">\r\n  <dict/>\r\n</plist>\r\n");
    return root;
}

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
    const auto root = installTemporaryRoot();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    root.deleteRecursively();
    return result;
}
