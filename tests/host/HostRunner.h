#pragma once

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "HostPaths.h"
#include "support/ChildRunner.h"

#include <vector>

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

    /** Runs orvo-host with the arguments; stdout and stderr are merged. A host
        still running after timeoutMs is killed and reaped (exit code -1). */
    static Result run (juce::StringArray args, int timeoutMs = 120000)
    {
        std::vector<std::string> argv { ORVO_HOST_PATH };
        for (const auto& a : args)
            argv.push_back (a.toStdString());
        const auto child = ChildRunner::run (argv, timeoutMs);
        Result result;
        result.exitCode = child.exitCode;
        result.output = juce::String::fromUTF8 (child.output.data(), (int) child.output.size());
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

    /** Every channel of a WAV file; no channels when it cannot be read. */
    static juce::AudioBuffer<float> readWav (const juce::File& f)
    {
        juce::AudioBuffer<float> b;
        if (auto reader = f.existsAsFile() ? openWav (f) : nullptr)
        {
            b.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        }
        return b;
    }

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

    /** The left channel of a WAV file; empty when it cannot be read. */
    static std::vector<float> leftChannel (const juce::File& f)
    {
        const auto b = readWav (f);
        if (b.getNumChannels() == 0)
            return {};
        return { b.getReadPointer (0), b.getReadPointer (0) + b.getNumSamples() };
    }
};
