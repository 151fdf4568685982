#include <gtest/gtest.h>

#include "ChildRunner.h"

#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace
{
/** True while the process exists and has not ended (a zombie counts as ended). */
bool isRunning (int pid)
{
    std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
    std::string line;
    if (! std::getline (stat, line))
        return false;
    const auto close = line.rfind (')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}
} // namespace

TEST (ChildRunner, ReturnsTheExitCodeAndTheOutput)
{
    const auto r = ChildRunner::run ({ "/bin/sh", "-c", "echo out; echo err >&2; exit 3" }, 10000);
    EXPECT_EQ (r.exitCode, 3);
    EXPECT_FALSE (r.timedOut);
    EXPECT_NE (r.output.find ("out"), std::string::npos);
    EXPECT_NE (r.output.find ("err"), std::string::npos);

    EXPECT_EQ (ChildRunner::run ({ "/nonexistent/program" }, 10000).exitCode, 127);

    // A child that a signal ends has no exit code; its output says which signal.
    const auto killed = ChildRunner::run ({ "/bin/sh", "-c", "echo before; kill -SEGV $$" }, 10000);
    EXPECT_EQ (killed.exitCode, -1);
    EXPECT_FALSE (killed.timedOut);
    EXPECT_NE (killed.output.find ("before"), std::string::npos);
    EXPECT_NE (killed.output.find ("[ended by signal " + std::to_string (SIGSEGV)), std::string::npos) << killed.output;
}

TEST (ChildRunner, AChildThatOutlivesItsTimeIsKilledWithEverythingItStarted)
{
    // The shell starts a grandchild in its group and hangs: both must go.
    const auto r = ChildRunner::run ({ "/bin/sh", "-c", "sleep 60 & echo $!; wait" }, 300);
    EXPECT_TRUE (r.timedOut);
    EXPECT_EQ (r.exitCode, -1);
    const int grandchild = std::atoi (r.output.c_str());
    ASSERT_GT (grandchild, 0) << r.output;
    for (int i = 0; i < 200 && isRunning (grandchild); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_FALSE (isRunning (grandchild));
}

TEST (ChildRunner, WhatAChildLeavesBehindEndsWithIt)
{
    // The shell starts a grandchild in its group and exits at once: its exit
    // code counts, and the grandchild does not outlive the run.
    const auto r = ChildRunner::run ({ "/bin/sh", "-c", "sleep 60 > /dev/null 2>&1 & echo $!; exit 4" }, 10000);
    EXPECT_FALSE (r.timedOut);
    EXPECT_EQ (r.exitCode, 4);
    const int grandchild = std::atoi (r.output.c_str());
    ASSERT_GT (grandchild, 0) << r.output;
    for (int i = 0; i < 200 && isRunning (grandchild); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_FALSE (isRunning (grandchild));
}
