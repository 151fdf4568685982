#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class QNGParameterList;

/** The MIDI controller map of the parameter table: which map row a message
    belongs to, and the change (or the learning) that a message makes through
    the row's assignment. */
class QNGControllerMap
{
public:
    /** True for the messages the map reads (notes, controllers, channel
        pressure, pitch bend), told from the raw bytes: only those need become
        a juce::MidiMessage, which holds three bytes without allocating (a
        host's system-exclusive message would need a copy on the heap). */
    static bool reads (const juce::uint8* bytes, int numBytes) noexcept
    {
        if (numBytes < 2 || numBytes > 3)
            return false;
        const int kind = bytes[0] & 0xf0;
        return kind == 0x80 || kind == 0x90 || kind == 0xb0 || kind == 0xd0 || kind == 0xe0;
    }

    /** The controller map row of a message, or -1 when it has none. */
    static int rowOf (const juce::MidiMessage& message) noexcept;

    /** Applies a MIDI message through the table's map: note-on velocity,
        note-off velocity, channel pressure, pitch bend (14-bit / 16383) or
        controller n (value / 127) sets the parameter its map row names. While
        the learn slot holds a parameter, the message binds its map row to it
        instead. Returns true when the message was used for learning. Audio
        thread. */
    static bool handle (QNGParameterList& list, const juce::MidiMessage& message);
};
