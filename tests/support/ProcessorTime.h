#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

/** When ORVO_TEST_CPU_LOG names a file, a test program appends one line to it
    as it ends: the program, the processor time (user and system) of the
    process and of the children it waited for (the command-line host of the
    bundle tests), and the test suites it ran. tools/test.sh sums the lines
    per suite. Call after RUN_ALL_TESTS. */
inline void logProcessorTime (const char* program)
{
    const char* path = std::getenv ("ORVO_TEST_CPU_LOG");
    if (path == nullptr || *path == '\0' || GTEST_FLAG_GET (list_tests))
        return;
    const auto seconds = [] (int who)
    {
        rusage usage {};
        getrusage (who, &usage);
        return (double) (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
               + (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    };
    std::string name (program != nullptr ? program : "?");
    name = name.substr (name.find_last_of ('/') + 1);
    // The suites that ran, as "A" or "A+B".
    std::string suites;
    const auto& unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i)
        if (const auto* suite = unit.GetTestSuite (i); suite->test_to_run_count() > 0)
            suites += (suites.empty() ? "" : "+") + std::string (suite->name());
    // One short write per line: lines of processes that end at once do not mix.
    char line[1024];
    const int n = std::snprintf (line, sizeof (line), "%s\t%.3f\t%.900s\n", name.c_str(),
                                 seconds (RUSAGE_SELF) + seconds (RUSAGE_CHILDREN), suites.c_str());
    if (auto* f = std::fopen (path, "a"))
    {
        std::fwrite (line, 1, (size_t) std::min (n, (int) sizeof (line) - 1), f);
        std::fclose (f);
    }
}
