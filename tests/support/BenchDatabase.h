#pragma once

#include "ORVODatabaseGenerator.h"
#include "QNDBWriter.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

/** The sample database the benchmarks play: the folder ORVO_BENCH_DB names
    where it is set, else the generator's default set in the temporary folder
    "orvo-bench-db", generated on first use (with `threads` workers, 0 for
    every core) and kept for later runs. Aborts when generating fails. */
inline juce::File benchDatabaseFolder (int threads = 0)
{
    if (auto* env = std::getenv ("ORVO_BENCH_DB"))
        return juce::File (env);
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvo-bench-db");
    if (! QNDBWriter::configFile (folder, "ORVOBg").existsAsFile())
    {
        auto options = ORVODatabaseGenerator::defaultSet();
        options.threads = threads;
        if (ORVODatabaseGenerator::generate (folder, options).isNotEmpty())
            std::abort();
    }
    return folder;
}
