/*
 * Listens to its own note changes and queues them for the audio thread, while host notes waiting
 * in the other queue are replayed into the same state under a flag that keeps them from being sent
 * back.
 */
#include "QNMidiKeyboardState.h"

QNMidiKeyboardState::QNMidiKeyboardState()
{
    addListener (this);
}

QNMidiKeyboardState::~QNMidiKeyboardState()
{
    removeListener (this);
}

bool QNMidiKeyboardState::takeNextKeyboardNote (Note& note) noexcept
{
    return toAudio.pop (note);
}

void QNMidiKeyboardState::showNoteFromHost (const std::uint8_t* bytes, int size) noexcept
{
    // The mask drops the channel and the on/off bit, so 0x80 to 0x9f pass: 0x93 gives 0x80, but
    // 0xb0 gives 0xa0.
    if (size < 3 || (bytes[0] & 0xe0) != 0x80)
        return;
    fromAudio.push ({ bytes[0], bytes[1], bytes[2] });
}

void QNMidiKeyboardState::showHostNotes()
{
    const juce::ScopedValueSetter<bool> fromHost (applyingHostNotes, true);
    Note n;
    while (fromAudio.pop (n))
        processNextMidiEvent (juce::MidiMessage (n[0], n[1], n[2]));
}

void QNMidiKeyboardState::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    // JUCE counts channels from 1, so channel 3 becomes the status byte 0x92.
    if (! applyingHostNotes)
        toAudio.push ({ (std::uint8_t) (0x90 | ((channel - 1) & 15)), (std::uint8_t) (note & 127),
                        juce::MidiMessage::floatValueToMidiByte (velocity) });
}

void QNMidiKeyboardState::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    if (! applyingHostNotes)
        toAudio.push ({ (std::uint8_t) (0x80 | ((channel - 1) & 15)), (std::uint8_t) (note & 127),
                        juce::MidiMessage::floatValueToMidiByte (velocity) });
}
