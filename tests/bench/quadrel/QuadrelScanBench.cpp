// Discovery over 1,000 fixture bundles, and the same bundles' property lists
// read raw, so the cost of the discovery rules shows as a ratio.

#include "QNPluginManager.h"

#include <benchmark/benchmark.h>

namespace
{
/** 1,000 bundles with the maker's prefixes and catalogue names; their binaries are never loaded. */
struct Fixture
{
    Fixture()
    {
        // Only the name is made here; the directory exists after the next call.
        folder = juce::File::createTempFile ("quadrel-scan-bench");
        folder.createDirectory();
        // Bundle names are a family prefix and three digits (the file-name rule allows five characters).
        const char* prefixes[] = { "AZ", "AZ", "EZ", "MT", "CN", "EN" };
        const char* names[] = { "Norvik Cedar", "Norvik Spruce", "Norvik Amberline", "Norvik Iron", "Norvik Pipa", "Norvik Oud" };
        for (int i = 0; i < 1000; ++i)
        {
            // The index picks prefix and name together and keeps stems unique even though AZ
            // appears twice: 7 gives AZ007 with Norvik Spruce, 999 gives MT999 with Norvik Iron.
            // Both tables must keep six entries in the same order.
            const juce::String stem = juce::String (prefixes[i % 6]) + juce::String (i).paddedLeft ('0', 3);
            const auto bundle = folder.getChildFile (stem + ".vst");
            bundle.getChildFile ("Contents/x86_64-linux").createDirectory();
            bundle.getChildFile ("Contents/x86_64-linux/" + stem + ".so").replaceWithText ("not a library");
            const auto plist = bundle.getChildFile ("Contents/Info.plist");
            plist.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                                   "<key>CFBundleIdentifier</key><string>com.norvik."
                                   + stem + "</string><key>CFBundleName</key><string>" + names[i % 6]
                                   + "</string><key>CFBundleVersion</key><string>1.0.0</string></dict></plist>");
            // Keeping the paths lets the raw read open the files directly, with no directory walk
            // in its time.
            plists.add (plist);
        }
    }
    ~Fixture() { folder.deleteRecursively(); }

    juce::File folder;
    juce::Array<juce::File> plists;
};

Fixture& fixture()
{
    // Built on the first call and shared by the three benchmarks. Each calls this before its
    // timing loop, so writing the bundles is not measured. The folder is deleted when the static
    // is destroyed, after main returns.
    static Fixture f;
    return f;
}

void Scan1000Bundles (benchmark::State& state)
{
    auto& f = fixture();
    size_t found = 0;
    for (auto _ : state)
    {
        const auto lists = quadrel::QNPluginManager::scanFolders (f.folder.getFullPathName());
        // Entries in the problem list count too, so a bundle that moves from one list to the other
        // does not change the sum. Each pass overwrites it, and the counter shows the last pass.
        found = lists.installedPlugins.size() + (size_t) lists.problems.size();
        benchmark::DoNotOptimize (found);
    }
    state.counters["bundles"] = (double) found;
}

void ReadThePlistsRaw (benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
    {
        size_t bytes = 0;
        for (const auto& plist : f.plists)
            bytes += plist.loadFileAsString().getNumBytesAsUTF8();
        benchmark::DoNotOptimize (bytes);
    }
}

/** Both in one run, alternating, and their ratio. */
void ScanOverRawRatio (benchmark::State& state)
{
    auto& f = fixture();
    double scanSeconds = 0, rawSeconds = 0;
    for (auto _ : state)
    {
        auto t0 = juce::Time::getMillisecondCounterHiRes();
        // The temporary result is destroyed at the end of this statement, so freeing it counts as
        // scan time.
        benchmark::DoNotOptimize (quadrel::QNPluginManager::scanFolders (f.folder.getFullPathName()).installedPlugins.size());
        // Ends the scan's time and starts the raw read's.
        auto t1 = juce::Time::getMillisecondCounterHiRes();
        size_t bytes = 0;
        for (const auto& plist : f.plists)
            bytes += plist.loadFileAsString().getNumBytesAsUTF8();
        benchmark::DoNotOptimize (bytes);
        auto t2 = juce::Time::getMillisecondCounterHiRes();
        scanSeconds += (t1 - t0) / 1000.0;
        rawSeconds += (t2 - t1) / 1000.0;
    }
    state.counters["scan_s"] = scanSeconds / (double) state.iterations();
    state.counters["raw_s"] = rawSeconds / (double) state.iterations();
    // Totals suffice, as the pass count cancels out: 0.5 s over 0.1 s gives 5, whatever the number
    // of passes.
    state.counters["ratio_to_raw"] = scanSeconds / rawSeconds;
    state.counters["ratio_to_1s"] = scanSeconds / (double) state.iterations();
}
} // namespace

BENCHMARK (Scan1000Bundles)->Unit (benchmark::kMillisecond);
BENCHMARK (ReadThePlistsRaw)->Unit (benchmark::kMillisecond);
// A fixed count, so the averages come from five scan and read pairs.
BENCHMARK (ScanOverRawRatio)->Unit (benchmark::kMillisecond)->Iterations (5);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
