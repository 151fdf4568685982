#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>
#include <sys/resource.h>

namespace processor_time
{
/** User and system time of this process and of the children it waited for. */
inline double now()
{
    const auto seconds = [] (int who)
    {
        rusage usage {};
        getrusage (who, &usage);
        return (double) (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
               + (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    };
    return seconds (RUSAGE_SELF) + seconds (RUSAGE_CHILDREN);
}

/** The processor time of each suite that ran, in the order they ran. */
inline std::vector<std::pair<std::string, double>>& suites()
{
    static std::vector<std::pair<std::string, double>> list;
    return list;
}

/** Times each test suite from its start to its end. */
class SuiteListener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestSuiteStart (const ::testing::TestSuite&) override { started = now(); }
    void OnTestSuiteEnd (const ::testing::TestSuite& suite) override
    {
        if (suite.test_to_run_count() > 0)
            suites().emplace_back (suite.name(), now() - started);
    }

private:
    double started = 0;
};
} // namespace processor_time

/** Call after InitGoogleTest: times each suite, so a process that runs
    several suites reports each of them (logProcessorTime). */
inline void timeTestSuites()
{
    ::testing::UnitTest::GetInstance()->listeners().Append (new processor_time::SuiteListener());
}

/** When ORVO_TEST_CPU_LOG names a file, a test program appends lines to it as
    it ends: the program, a processor time (user and system, of the process
    and of the children it waited for: the command-line host of the bundle
    tests) and the test suite it belongs to. A process that ran one suite
    writes one line with all its time; one that ran several (CTest runs the
    small suites of a program together) writes a line per suite with the
    suite's own time and a line "(start-up)" with the rest: starting the
    process and the test framework, and ending them. tools/test.sh sums the
    lines per suite. Call after RUN_ALL_TESTS. */
inline void logProcessorTime (const char* program)
{
    const char* path = std::getenv ("ORVO_TEST_CPU_LOG");
    if (path == nullptr || *path == '\0' || GTEST_FLAG_GET (list_tests))
        return;
    std::string name (program != nullptr ? program : "?");
    name = name.substr (name.find_last_of ('/') + 1);
    const double total = processor_time::now();
    std::vector<std::pair<std::string, double>> lines;
    const auto& ran = processor_time::suites();
    if (ran.size() > 1)
    {
        double suites = 0;
        for (const auto& [suite, seconds] : ran)
        {
            lines.emplace_back (suite, seconds);
            suites += seconds;
        }
        lines.emplace_back ("(start-up)", std::max (0.0, total - suites));
    }
    else
    {
        // The suites that ran ("A", or "A+B" where they were not timed).
        std::string suites;
        const auto& unit = *::testing::UnitTest::GetInstance();
        for (int i = 0; i < unit.total_test_suite_count(); ++i)
            if (const auto* suite = unit.GetTestSuite (i); suite->test_to_run_count() > 0)
                suites += (suites.empty() ? "" : "+") + std::string (suite->name());
        lines.emplace_back (suites, total);
    }
    // One short write per line: lines of processes that end at once do not mix.
    if (auto* f = std::fopen (path, "a"))
    {
        for (const auto& [suite, seconds] : lines)
        {
            char line[1024];
            const int n = std::snprintf (line, sizeof (line), "%s\t%.3f\t%.900s\n", name.c_str(), seconds, suite.c_str());
            std::fwrite (line, 1, (size_t) std::min (n, (int) sizeof (line) - 1), f);
            std::fflush (f);
        }
        std::fclose (f);
    }
}
