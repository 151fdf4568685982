#include "QNBase64Block.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace
{
/** Six-bit value of every byte, or -1 for a byte that is skipped. JUCE decodes the characters from '+'
    on through a table of 80 entries: '+' is 63, '.' 0, 'A'..'Z' 1..26, 'a'..'z' 27..52, '0'..'9'
    53..62, and the other characters of that range count as 0. */
constexpr std::array<int8_t, 256> makeTable()
{
    std::array<int8_t, 256> t {};
    for (auto& v : t)
        v = -1;
    for (int c = '+'; c < '+' + 80; ++c)
        t[(size_t) c] = 0;
    t['+'] = 63;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[(size_t) c] = (int8_t) (c - 'A' + 1);
    for (int c = 'a'; c <= 'z'; ++c)
        t[(size_t) c] = (int8_t) (c - 'a' + 27);
    for (int c = '0'; c <= '9'; ++c)
        t[(size_t) c] = (int8_t) (c - '0' + 53);
    return t;
}

constexpr auto table = makeTable();
} // namespace

void QNBase64Block::decode (const char* characters, size_t numBytes, size_t byteCount, juce::MemoryBlock& out)
{
    out.setSize (byteCount, false);
    decode (characters, numBytes, byteCount, static_cast<uint8_t*> (out.getData()));
}

void QNBase64Block::decode (const char* characters, size_t numBytes, size_t byteCount, uint8_t* dest)
{
    const auto* in = reinterpret_cast<const uint8_t*> (characters);
    size_t i = 0, written = 0;
    uint32_t bits = 0;
    int numBits = 0;

    while (i < numBytes && written < byteCount)
    {
        // Four characters of the table make three whole bytes when no bits are pending.
        while (numBits == 0 && i + 4 <= numBytes && written + 3 <= byteCount)
        {
            const int a = table[in[i]], b = table[in[i + 1]], c = table[in[i + 2]], d = table[in[i + 3]];
            if ((a | b | c | d) < 0)
                break;
            const auto v = (uint32_t) a | (uint32_t) b << 6 | (uint32_t) c << 12 | (uint32_t) d << 18;
            dest[written] = (uint8_t) v;
            dest[written + 1] = (uint8_t) (v >> 8);
            dest[written + 2] = (uint8_t) (v >> 16);
            written += 3;
            i += 4;
        }
        if (i >= numBytes || written >= byteCount)
            break;

        // One character at a time: a skipped byte, the end, or the bits near the count.
        const uint8_t ch = in[i++];
        if (ch == 0)
            break;
        const int v = table[ch];
        if (v < 0)
            continue;
        bits |= (uint32_t) v << numBits;
        numBits += 6;
        if (numBits >= 8)
        {
            dest[written++] = (uint8_t) bits;
            bits >>= 8;
            numBits -= 8;
        }
    }
    // The bits of an unfinished byte count as well; the rest stays zero.
    if (numBits > 0 && written < byteCount)
        dest[written++] = (uint8_t) bits;
    if (written < byteCount)
        std::memset (dest + written, 0, byteCount - written);
}
