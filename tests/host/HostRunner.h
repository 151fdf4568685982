#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "HostPaths.h"

/** Runs the command-line test host on the built plug-in bundle, as a host
    would load it. */
struct HostRunner
{
    struct Result
    {
        int exitCode = -1;
        juce::String output;
    };

    static juce::String bundle() { return juce::File (ORVO_BUNDLE_PATH).getFullPathName(); }
    static juce::File sourceDir() { return juce::File (ORVO_SOURCE_PATH); }

    /** Runs orvo-host with the arguments; stdout and stderr are merged. */
    static Result run (juce::StringArray args, int timeoutMs = 120000)
    {
        args.insert (0, ORVO_HOST_PATH);
        juce::ChildProcess process;
        Result result;
        if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            result.output = "cannot start " + args[0];
            return result;
        }
        result.output = process.readAllProcessOutput();
        if (process.waitForProcessToFinish (timeoutMs))
            result.exitCode = (int) process.getExitCode();
        return result;
    }

    /** The value after "key<TAB>" on the first line that starts with it. */
    static juce::String field (const juce::String& output, const juce::String& key)
    {
        for (auto& line : juce::StringArray::fromLines (output))
            if (line.startsWith (key + "\t"))
                return line.fromFirstOccurrenceOf ("\t", false, false);
        return {};
    }

    static std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& f)
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (f.createInputStream().release(), true));
    }
};
