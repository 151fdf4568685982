#pragma once

#include "LocalAppInfo.h"
#include "support/BenchHelpers.h"
#include "SettingsInstall.h"
#include "TempRoot.h"

#include <functional>

/** An empty settings file of the product's "info" group: an instance starts as
    on a machine where nothing was installed. */
inline void writeEmptyAppSettings()
{
    writeEmptySettings ("info", LocalAppInfo::getInstance()->getAppName());
}

/** The main of a benchmark program that plays in a temporary root: points
    every user folder of the process at a fresh root (TempRoot), lets prepare
    fill it, runs the benchmarks the command line selects and deletes the root.
    Returns runBenchmarks' status. */
inline int runBenchmarksInTemporaryRoot (int& argc, char** argv, const std::function<void()>& prepare = writeEmptyAppSettings)
{
    TempRoot::installForProcess();
    if (prepare)
        prepare();
    const int status = runBenchmarks (argc, argv);
    TempRoot::removeForProcess();
    return status;
}
