#pragma once

#include <gtest/gtest.h>

#include "HostOutput.h"
#include "HostPaths.h"
#include "HostProgram.h"

#include <vector>

/** Runs the command-line test host on the plug-in bundle this build made, as
    a host would load it (HostProgram), and reads what it leaves (HostOutput). */
struct HostRunner : HostOutput
{
    using Result = HostProgram::Result;

    /** orvo-host and the bundle of this build. */
    static const HostProgram& built()
    {
        static const HostProgram program { juce::File (ORVO_HOST_PATH), juce::File (ORVO_BUNDLE_PATH) };
        return program;
    }

    static juce::String bundle() { return built().bundle().getFullPathName(); }
    static juce::File sourceDir() { return juce::File (ORVO_SOURCE_PATH); }

    /** Runs orvo-host with the arguments; stdout and stderr are merged. A host
        still running after timeoutMs is killed and reaped (exit code -1). */
    static Result run (const juce::StringArray& args, int timeoutMs = 120000) { return built().run (args, timeoutMs); }

    /** Runs the host with the arguments of a render that writes `out`, and
        reads the left channel back. A failed run or an unreadable file fails
        the test, with the host's output. */
    static std::vector<float> renderLeft (const juce::StringArray& args, const juce::File& out, int timeoutMs = 120000)
    {
        const auto r = run (args, timeoutMs);
        EXPECT_EQ (r.exitCode, 0) << r.output;
        auto left = leftChannel (out);
        if (left.empty())
            ADD_FAILURE() << r.output;
        return left;
    }
};
