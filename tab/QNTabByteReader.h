#pragma once

#include "QNTabLoadError.h"

#include <juce_core/juce_core.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

/** A bounded little-endian cursor over a file held in memory, with the
    primitives of the Zuvaza Pro files.

    Every read checks the bytes that remain; a short read throws
    QNTabLoadError with the position, so damaged files end as a load error.

    Threading: one reader per load, used by one thread. */
class QNTabByteReader
{
public:
    /** Reads size bytes starting at data, which must outlive the reader. */
    QNTabByteReader (const void* data, size_t size) noexcept
        : bytes (static_cast<const uint8_t*> (data)), total (size)
    {
    }

    /** Current offset from the start of the data. */
    size_t getPosition() const noexcept { return position; }
    /** Bytes that remain behind the current offset. */
    size_t getRemaining() const noexcept { return total - position; }
    /** True when every byte was read. */
    bool isExhausted() const noexcept { return position >= total; }

    /** Throws unless at least n bytes remain. */
    void require (size_t n) const
    {
        if (n > total - position)
            fail();
    }

    /** Throws unless count items of at least bytesPerItem bytes each can
        still follow; a negative count is a damaged file too. */
    void requireCount (int64_t count, size_t bytesPerItem) const
    {
        if (count < 0 || (uint64_t) count * bytesPerItem > (uint64_t) (total - position))
            fail();
    }

    /** Throws the load failure at the current position. */
    [[noreturn]] void fail() const { throw QNTabLoadError (position); }

    /** A signed byte. */
    int readByte()
    {
        require (1);
        return (int) (int8_t) bytes[position++];
    }

    /** An unsigned byte. */
    int readUnsignedByte()
    {
        require (1);
        return (int) bytes[position++];
    }

    /** A signed little-endian 32-bit int. */
    int readInt()
    {
        require (4);
        const auto* p = bytes + position;
        position += 4;
        return (int) ((uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24));
    }

    /** Skips n bytes. */
    void skip (size_t n)
    {
        require (n);
        position += n;
    }

    /** An int length N and N bytes of text; N <= 0 gives an empty text. The
        text keeps the format's own leading length byte when there is one. */
    juce::String readIntSizeText()
    {
        const int n = readInt();

        if (n <= 0)
            return {};

        require ((size_t) n);
        auto text = makeText (bytes + position, (size_t) n);
        position += (size_t) n;
        return text;
    }

    /** A field of exactly k bytes: a length byte L and the text, with
        whatever an earlier, longer text left behind it. The text is the
        length byte and the L characters behind it (fewer when the field or
        a zero byte ends first), so stale bytes never show. */
    juce::String readFixedText (size_t k)
    {
        require (k);
        const auto* p = bytes + position;
        position += k;

        if (k == 0 || p[0] == 0)
            return {};

        const size_t end = std::min (k, (size_t) p[0] + 1);
        size_t length = 1;

        while (length < end && p[length] != 0)
            ++length;

        return makeText (p, length);
    }

    /** Red, green, blue and an ignored byte, as 0xFFRRGGBB. */
    int readColor()
    {
        require (4);
        const auto* p = bytes + position;
        position += 4;
        return (int) (0xff000000u | ((uint32_t) p[0] << 16) | ((uint32_t) p[1] << 8) | (uint32_t) p[2]);
    }

    /** Text from n bytes the way juce::String::createStringFromData reads it
        (a UTF-16 byte-order mark, UTF-8, else Windows-1252). UTF-16 text is
        copied to an aligned buffer first, as JUCE reads it 16 bits at a time. */
    static juce::String makeText (const uint8_t* p, size_t n)
    {
        if (n >= 2 && ((p[0] == 0xff && p[1] == 0xfe) || (p[0] == 0xfe && p[1] == 0xff)))
        {
            const juce::MemoryBlock aligned (p, n);
            return juce::String::createStringFromData (aligned.getData(), (int) n);
        }

        return inShortestForm (juce::String::createStringFromData (p, (int) n));
    }

    /** JUCE keeps the UTF-8 its check accepts byte for byte, but sizes some
        later copies (a substring to the end, for one) by the characters it
        decodes, so a character spelled in more bytes than it needs would
        overrun them. Such text is written again from its characters. */
    static juce::String inShortestForm (const juce::String& text)
    {
        const auto chars = text.getCharPointer();

        if (juce::CharPointer_UTF8::getBytesRequiredFor (chars) == std::strlen (text.toRawUTF8()))
            return text;

        return juce::String (chars, std::numeric_limits<size_t>::max());
    }

private:
    const uint8_t* bytes;
    size_t total;
    size_t position = 0;
};
