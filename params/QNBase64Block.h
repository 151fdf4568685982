#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

/** Decodes the base-64 form of juce::MemoryBlock::toBase64Encoding
    ("<byte count>.<characters>", JUCE's own alphabet, bits packed from the
    lowest) a byte at a time instead of JUCE's bit-range writes, which cost
    more than parsing a large configuration.

    The result is the one MemoryBlock::fromBase64Encoding gives for the same
    characters: a character of its table's range counts as six bits (those
    outside the alphabet as zero bits), any other byte is skipped, the text ends
    at its first NUL, bits past the byte count are dropped and bytes the
    characters do not reach are zero.

    Stateless; any thread. */
class QNBase64Block
{
public:
    /** Decodes the characters (those after the dot) into out, which becomes byteCount bytes long. */
    static void decode (const char* characters, size_t numBytes, size_t byteCount, juce::MemoryBlock& out);
    /** The same into byteCount bytes at dest, which may be the characters' own memory or lie
        before it (a decode in place): no byte is written before the characters that make it are
        read, and none ahead of the characters still to read. */
    static void decode (const char* characters, size_t numBytes, size_t byteCount, uint8_t* dest);
};
