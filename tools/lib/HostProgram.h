#pragma once

#include <juce_core/juce_core.h>

/** The command-line host (orvo-host) and the plug-in bundle it loads, as a
    host would load it: the tests take the ones their build made, orvo-measure
    the ones its arguments name or the build's beside itself. */
class HostProgram
{
public:
    struct Result
    {
        int exitCode = -1;
        juce::String output;
    };

    HostProgram (juce::File host, juce::File bundle);

    const juce::File& host() const noexcept { return hostFile; }
    const juce::File& bundle() const noexcept { return bundleFolder; }
    /** The database generator, orvo-dbgen, which the build puts beside the host. */
    juce::File dbgen() const;

    /** Runs the host with the arguments; stdout and stderr are merged. A host
        still running after timeoutMs is killed and reaped (exit code -1). */
    Result run (const juce::StringArray& args, int timeoutMs = 120000) const;

private:
    juce::File hostFile, bundleFolder;
};
