#pragma once

#include <array>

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
}
