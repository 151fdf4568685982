/*
 * Converts JUCE strings to the argument list ChildRunner takes, with the host's own path first,
 * and converts what comes back.
 */
#include "HostProgram.h"

#include "ChildRunner.h"

#include <string>
#include <utility>
#include <vector>

HostProgram::HostProgram (juce::File host, juce::File bundle) : hostFile (std::move (host)), bundleFolder (std::move (bundle)) {}

juce::File HostProgram::dbgen() const { return hostFile.getSiblingFile ("orvo-dbgen"); }

HostProgram::Result HostProgram::run (const juce::StringArray& args, int timeoutMs) const
{
    std::vector<std::string> argv { hostFile.getFullPathName().toStdString() };
    for (const auto& a : args)
        argv.push_back (a.toStdString());
    const auto child = ChildRunner::run (argv, timeoutMs);
    // The timeout flag is not carried over; a timed-out run shows as exit code -1 and a closing
    // note in the output.
    Result result;
    result.exitCode = child.exitCode;
    result.output = juce::String::fromUTF8 (child.output.data(), (int) child.output.size());
    return result;
}
