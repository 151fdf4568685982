#pragma once

#include "QNLockFreeQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

/** The notes of the on-screen keyboard and the events it injects into the
    next block: JUCE's keyboard state, with the audio thread kept off its lock.
    Keys played on the message thread reach the audio thread through a
    lock-free queue (takeNextKeyboardNote); notes the host plays reach the
    shown state through a second one (showNoteFromHost, then showHostNotes on
    the message thread).

    Threading: noteOn, noteOff, isNoteOn and the listeners as in JUCE, on the
    message thread; takeNextKeyboardNote and showNoteFromHost on the audio
    thread; showHostNotes on the message thread. Neither queue ever waits or
    allocates: a key that finds its queue full is dropped. */
class QNMidiKeyboardState : public juce::MidiKeyboardState, private juce::MidiKeyboardState::Listener
{
public:
    /** A three-byte note message. */
    using Note = std::array<std::uint8_t, 3>;

    QNMidiKeyboardState();
    ~QNMidiKeyboardState() override;

    /** Takes the oldest key played on the on-screen keyboard; false when none waits. Audio thread. */
    bool takeNextKeyboardNote (Note& note) noexcept;

    /** Passes a note-on or note-off of the host to the shown state; other messages are ignored. Audio thread. */
    void showNoteFromHost (const std::uint8_t* bytes, int size) noexcept;

    /** Applies the host's notes to the shown state (its listeners hear them). Message thread. */
    void showHostNotes();

private:
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

    QNLockFreeQueue<Note> toAudio { 256 };
    QNLockFreeQueue<Note> fromAudio { 1024 };
    /** Set while showHostNotes applies host notes: they do not go back to the audio thread. */
    bool applyingHostNotes = false;

    JUCE_DECLARE_NON_COPYABLE (QNMidiKeyboardState)
};
