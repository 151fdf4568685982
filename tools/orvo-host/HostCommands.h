#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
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

/** The bytes of a host state file (as --state-out writes it), read as the
    plug-in reads the files it is given: only a regular file within the cap
    of a state, so that a FIFO or a device fails at once instead of blocking
    or reading without end. False with the reason naming the file. */
bool readHostStateFile (const juce::File& file, juce::MemoryBlock& state, juce::String& error);

/** Writes size bytes from data to target through a temporary file beside it,
    so that a failed write leaves target as it was. Fails with the reason. */
juce::Result writeFileAtomically (const juce::File& target, const void* data, size_t size);

/** Writes audio as a WAV file at rate with bits per sample (32: floats) to
    target, through a temporary file beside it, so that a failed write leaves
    target as it was. The writer is handed 4096 frames at a time: it converts
    what it is given in one buffer, which for a whole render would be a second
    copy of it in the file's format. Fails with the reason. */
juce::Result writeWavAtomically (const juce::File& target, const juce::AudioBuffer<float>& audio, double rate, int bits);
