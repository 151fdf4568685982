#pragma once

#include <string>
#include <vector>

/** Runs a program as a child of this process and always reaps it.

    The child dies with its parent (a parent-death signal), runs in a process
    group of its own, and is killed with that whole group when it outlives the
    time limit, so no test or tool leaves a process behind, whether the child
    hangs, the test fails or CTest kills the test on its own timeout.

    Threading: call from one thread at a time per runner; independent calls
    from different threads are fine. */
struct ChildRunner
{
    struct Result
    {
        int exitCode = -1;     ///< the child's exit code; -1 when it was killed (the output ends naming the signal), timed out or never started
        bool timedOut = false; ///< the time limit ended the child
        std::string output;    ///< standard output, and standard error when merged
    };

    /** Starts args[0] (a path) with the arguments and waits at most timeoutMs
        for it to finish, collecting its output meanwhile. */
    static Result run (const std::vector<std::string>& args, int timeoutMs, bool mergeStandardError = true);
};
