#pragma once

#include <cstdint>

/** One short MIDI message of the host block being rendered, or one made by a
    generator for immediate use.
    Plain value type, copied freely; owns nothing. Built on the audio thread. */
struct QNMidiEvent
{
    /** 2 or 3; generators always use 3. */
    int32_t numBytes = 3;
    /** Status byte with the channel bits cleared (0x80, 0x90, ... 0xE0). */
    uint8_t status = 0;
    /** 0 to 15. */
    uint8_t channel = 0;
    /** First data byte. */
    uint8_t data1 = 0;
    /** Second data byte; meaningful only when numBytes is 3. */
    uint8_t data2 = 0;
    /** Frame of the event inside the block; -1 marks a generator's event for immediate use. */
    int32_t frameOffset = -1;
    /** Set to 1 by the host path; nothing reads it. */
    uint16_t tailWord = 0;
    /** Set to -1 by every builder; nothing reads it. */
    int32_t tailInt = -1;

    /** An event from the bytes of a host MIDI message of 2 or 3 bytes at a frame offset. */
    static QNMidiEvent fromHostBytes (const uint8_t* bytes, int size, int frameOffset) noexcept
    {
        QNMidiEvent e;
        e.numBytes = size;
        e.status = (uint8_t) (bytes[0] & 0xf0);
        e.channel = (uint8_t) (bytes[0] & 0x0f);
        e.data1 = size > 1 ? bytes[1] : 0;
        e.data2 = size > 2 ? bytes[2] : 0;
        e.frameOffset = frameOffset;
        e.tailWord = 1;
        e.tailInt = -1;
        return e;
    }
};
