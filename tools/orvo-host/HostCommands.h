#pragma once

#include <juce_core/juce_core.h>

/** Runs one command of the command-line test host and returns the process
    exit code. Prints results to standard output and errors, prefixed with
    "error: ", to standard error. Must be called on the message thread. */
int runHostCommand (const juce::StringArray& args);

/** The VST3 parameter number that JUCE's VST3 wrapper gives a host parameter
    whose JUCE parameter id is the given text. */
juce::uint32 vst3ParamIdForJuceId (const juce::String& juceParameterId);

/** Waits at most `seconds` for the database loads of the plug-in loaded into
    this process to end (see the render command's --wait); true when none
    runs. Prints "loaded after" with the time waited. */
bool waitForPluginLoads (double seconds);
