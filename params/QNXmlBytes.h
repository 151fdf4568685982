#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

/** The byte classes the XML readers share with JUCE's parser. */
namespace QNXmlBytes
{
    /** The white space between an XML document's tokens. */
    constexpr bool isSpace (unsigned char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    /** The bytes that may be part of an element or attribute name: the ASCII
        letters, digits and "_-:." that JUCE's parser reads as a name. */
    inline constexpr std::array<bool, 256> nameBytes = []
    {
        std::array<bool, 256> table {};
        for (int c = 0; c < 256; ++c)
            table[(size_t) c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
                             || c == '-' || c == ':' || c == '.';
        return table;
    }();

    constexpr bool isNameByte (unsigned char c) noexcept { return nameBytes[c]; }

    /** A value that is only digits, at most MaxDigits of them, after an optional
        minus: its number, read as atoi and atoll read it (MaxDigits keeps Int
        from overflowing). False for any other text, which is left to them. */
    template <typename Int, int MaxDigits>
    constexpr bool readPlainDecimal (const char* p, const char* end, Int& value) noexcept
    {
        const bool negative = p < end && *p == '-';
        if (negative)
            ++p;
        if (p >= end || end - p > MaxDigits)
            return false;
        Int n = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            n = n * 10 + (*p - '0');
        if (p != end)
            return false;
        value = negative ? -n : n;
        return true;
    }

    /** The first byte from p on (before end) for which the bytes of a class end, or end:
        sixteen bytes at a time while that many are left (classOf16 gives a byte mask of those in
        the class), then byte by byte (inClass). Byte is char or unsigned char. */
    template <typename Byte, typename ClassOf16, typename InClass>
    inline const Byte* skipWhile (const Byte* p, const Byte* end, [[maybe_unused]] ClassOf16 classOf16,
                                  InClass inClass) noexcept
    {
#if defined(__SSE2__)
        while (end - p >= 16)
        {
            const int mask = _mm_movemask_epi8 (classOf16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (p))));
            if (mask != 0xffff)
                return p + __builtin_ctz ((unsigned) ~mask);
            p += 16;
        }
#endif
        while (p < end && inClass ((unsigned char) *p))
            ++p;
        return p;
    }

    /** The first byte from p on (before end) that is not a name byte, or end. */
    template <typename Byte>
    inline const Byte* skipNameBytes (const Byte* p, const Byte* end) noexcept
    {
        return skipWhile (
            p, end,
            [] (auto c) noexcept
            {
#if defined(__SSE2__)
                // Signed compares of the byte less the start of each range: bytes from 0x80 on
                // fall in none. Letters of either case are folded to lower case first.
                const __m128i none = _mm_set1_epi8 (-1);
                const __m128i letter = _mm_sub_epi8 (_mm_or_si128 (c, _mm_set1_epi8 (0x20)), _mm_set1_epi8 ('a'));
                const __m128i digitOrColon = _mm_sub_epi8 (c, _mm_set1_epi8 ('0')); // '0'..'9', ':'
                const __m128i dashOrDot = _mm_sub_epi8 (c, _mm_set1_epi8 ('-'));    // '-', '.'
                return _mm_or_si128 (
                    _mm_or_si128 (_mm_and_si128 (_mm_cmpgt_epi8 (letter, none), _mm_cmplt_epi8 (letter, _mm_set1_epi8 (26))),
                                  _mm_and_si128 (_mm_cmpgt_epi8 (digitOrColon, none), _mm_cmplt_epi8 (digitOrColon, _mm_set1_epi8 (11)))),
                    _mm_or_si128 (_mm_and_si128 (_mm_cmpgt_epi8 (dashOrDot, none), _mm_cmplt_epi8 (dashOrDot, _mm_set1_epi8 (2))),
                                  _mm_cmpeq_epi8 (c, _mm_set1_epi8 ('_'))));
#else
                return c;
#endif
            },
            isNameByte);
    }

    /** The first byte from p on (before end) that is not white space, or end. Runs of one or two
        bytes (between attributes) are read byte by byte, longer ones (a line's indentation)
        sixteen bytes at a time while that many are left. */
    template <typename Byte>
    inline const Byte* skipSpaces (const Byte* p, const Byte* end) noexcept
    {
        for (int k = 0; k < 2; ++k, ++p)
            if (p >= end || ! isSpace ((unsigned char) *p))
                return p;
        return skipWhile (
            p, end,
            [] (auto c) noexcept
            {
#if defined(__SSE2__)
                return _mm_or_si128 (_mm_or_si128 (_mm_cmpeq_epi8 (c, _mm_set1_epi8 (' ')), _mm_cmpeq_epi8 (c, _mm_set1_epi8 ('\t'))),
                                     _mm_or_si128 (_mm_cmpeq_epi8 (c, _mm_set1_epi8 ('\r')), _mm_cmpeq_epi8 (c, _mm_set1_epi8 ('\n'))));
#else
                return c;
#endif
            },
            isSpace);
    }

    /** The closing quote of an attribute value that starts at p (just after its opening quote),
        or null when none comes before end. plain tells whether the value holds no '&' (no
        reference to read): most values are a few characters, whose end and any '&' are looked
        for byte by byte; from the seventeenth byte on memchr looks for the quote, and plain is
        false. */
    template <typename Byte>
    inline const Byte* findValueEnd (const Byte* p, const Byte* end, Byte quote, bool& plain) noexcept
    {
        constexpr std::ptrdiff_t shortValue = 16;
        const Byte* const nearEnd = p + std::min<std::ptrdiff_t> (shortValue, end - p);
        plain = true;
        for (; p < nearEnd && *p != quote; ++p)
            plain &= *p != '&';
        if (p < nearEnd)
            return p;
        plain = false;
        return static_cast<const Byte*> (std::memchr (p, quote, (size_t) (end - p)));
    }
}
