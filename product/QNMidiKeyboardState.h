#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The notes of the on-screen keyboard and the events it injects into the
    next block. JUCE's keyboard state with a virtual destructor.

    Threading: the audio thread merges it under JUCE's lock; the on-screen
    keyboard adds events and reads notes on the message thread. */
class QNMidiKeyboardState : public juce::MidiKeyboardState
{
public:
    QNMidiKeyboardState() = default;
    virtual ~QNMidiKeyboardState() = default;

private:
    JUCE_DECLARE_NON_COPYABLE (QNMidiKeyboardState)
};
