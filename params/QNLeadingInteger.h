#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <limits>

/** Reads the decimal integer a text starts with, the way the file readers
    take numbers from fields and attributes: blanks first, then one optional
    sign, then digits up to the first character that is not one.

    Header-only, so that the tab readers can use it on their own. Stateless;
    any thread. */
class QNLeadingInteger
{
public:
    /** The number, 0 when no digit follows the blanks and sign. The magnitude
        saturates at limit (a non-negative number), so no text overflows. */
    static int64_t parse (const juce::String& text, int64_t limit) noexcept
    {
        auto p = text.getCharPointer();
        while (juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        bool negative = false;
        if (*p == '-' || *p == '+')
        {
            negative = *p == '-';
            ++p;
        }

        int64_t value = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            value = std::min<int64_t> (value * 10 + (*p - '0'), limit);

        return negative ? -value : value;
    }

    /** As parse, clamped into the range of int. */
    static int parseInt (const juce::String& text) noexcept
    {
        constexpr int64_t intMax = std::numeric_limits<int>::max();
        return (int) std::clamp<int64_t> (parse (text, intMax + 1), std::numeric_limits<int>::min(), intMax);
    }
};
