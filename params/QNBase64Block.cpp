#include "QNBase64Block.h"
#include "QNCpuFeatures.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
#endif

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

#if defined(__x86_64__) || defined(__i386__)
/** Decodes whole blocks of 32 characters of the alphabet proper ('+', '.', letters, digits) into 24
    bytes each, while at least 32 bytes of room are left at dest (a block stores 28). Returns the
    characters consumed: it stops before the first block holding anything else, which the caller
    then reads a character at a time. */
__attribute__ ((target ("avx2"))) size_t decodeBlocksAvx2 (const uint8_t* in, size_t numBytes, uint8_t* dest,
                                                           size_t room) noexcept
{
    size_t i = 0, written = 0;
    // Bytes 0-2, 4-6, 8-10 and 12-14 of each lane: the three bytes of each group of four characters.
    const __m256i pack = _mm256_setr_epi8 (0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                           0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    while (i + 32 <= numBytes && written + 32 <= room)
    {
        const __m256i c = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (in + i));
        // Signed compares: bytes from 0x80 on are negative and fall in no class.
        const __m256i upper = _mm256_and_si256 (_mm256_cmpgt_epi8 (c, _mm256_set1_epi8 ('A' - 1)),
                                                _mm256_cmpgt_epi8 (_mm256_set1_epi8 ('Z' + 1), c));
        const __m256i lower = _mm256_and_si256 (_mm256_cmpgt_epi8 (c, _mm256_set1_epi8 ('a' - 1)),
                                                _mm256_cmpgt_epi8 (_mm256_set1_epi8 ('z' + 1), c));
        const __m256i digit = _mm256_and_si256 (_mm256_cmpgt_epi8 (c, _mm256_set1_epi8 ('0' - 1)),
                                                _mm256_cmpgt_epi8 (_mm256_set1_epi8 ('9' + 1), c));
        const __m256i plus = _mm256_cmpeq_epi8 (c, _mm256_set1_epi8 ('+'));
        const __m256i dot = _mm256_cmpeq_epi8 (c, _mm256_set1_epi8 ('.'));
        const __m256i known = _mm256_or_si256 (_mm256_or_si256 (upper, lower), _mm256_or_si256 (digit, _mm256_or_si256 (plus, dot)));
        if (_mm256_movemask_epi8 (known) != -1)
            break;
        // The six-bit value is the character plus an offset by class (the classes do not overlap).
        __m256i offset = _mm256_and_si256 (upper, _mm256_set1_epi8 ((char) (1 - 'A')));
        offset = _mm256_or_si256 (offset, _mm256_and_si256 (lower, _mm256_set1_epi8 ((char) (27 - 'a'))));
        offset = _mm256_or_si256 (offset, _mm256_and_si256 (digit, _mm256_set1_epi8 ((char) (53 - '0'))));
        offset = _mm256_or_si256 (offset, _mm256_and_si256 (plus, _mm256_set1_epi8 ((char) (63 - '+'))));
        offset = _mm256_or_si256 (offset, _mm256_and_si256 (dot, _mm256_set1_epi8 ((char) (0 - '.'))));
        const __m256i v = _mm256_add_epi8 (c, offset);
        // Four values a, b, c, d (first lowest) make a | b << 6 | c << 12 | d << 18, stored from the lowest byte.
        const __m256i pairs = _mm256_maddubs_epi16 (v, _mm256_set1_epi16 (0x4001));
        const __m256i words = _mm256_madd_epi16 (pairs, _mm256_set1_epi32 (0x10000001));
        const __m256i bytes = _mm256_shuffle_epi8 (words, pack);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + written), _mm256_castsi256_si128 (bytes));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + written + 12), _mm256_extracti128_si256 (bytes, 1));
        written += 24;
        i += 32;
    }
    return i;
}
#endif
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
#if defined(__x86_64__) || defined(__i386__)
        if (numBits == 0 && QNCpuFeatures::hasAvx2() && byteCount - written >= 32)
        {
            const size_t n = decodeBlocksAvx2 (in + i, numBytes - i, dest + written, byteCount - written);
            i += n;
            written += n / 4 * 3;
        }
#endif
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
