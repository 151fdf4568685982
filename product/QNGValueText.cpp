#include "QNGValueText.h"

#include "QNGParameterRowNames.h"
#include "QNLeadingInteger.h"
#include "QNAmpModule.h"
#include "AmpCabinet.h"
#include "QNPedalTypeNames.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

juce::String QNGValueText::shortestFloatText (float value)
{
    // The "general" form with a precision is the default stream's (printf's
    // "%.*g"); reading back through from_chars is strtof's rounding.
    char text[48] {};
    size_t length = 0;
    for (int digits = 6; digits <= 9; ++digits)
    {
        const auto written = std::to_chars (text, text + sizeof (text) - 1, (double) value, std::chars_format::general, digits);
        length = (size_t) (written.ptr - text);
        float back = 0.0f;
        const auto read = std::from_chars (text, written.ptr, back);
        if (read.ec == std::errc::result_out_of_range)
        {
            text[length] = 0;
            back = std::strtof (text, nullptr);
        }
        if (back == value)
            break;
    }
    return juce::String (juce::CharPointer_ASCII (text), length);
}

double QNGValueText::wholeNumber (const juce::String& text)
{
    const char* p = text.toRawUTF8();
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    const char* begin = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    bool anyDigit = p != begin;
    if (*p == '.')
    {
        ++p;
        const char* fraction = p;
        while (*p >= '0' && *p <= '9')
            ++p;
        anyDigit = anyDigit || p != fraction;
    }
    // No number at all ("abc", an empty value, "inf", "nan"), or a number in another
    // base ("0x10"): no value, rather than a 0 that would silence a level.
    if (! anyDigit || (p == begin + 1 && *begin == '0' && (*p == 'x' || *p == 'X' || *p == 'b' || *p == 'B')))
        return std::numeric_limits<double>::quiet_NaN();
    if (*p == 'e' || *p == 'E')
    {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (*exponent >= '0' && *exponent <= '9')
        {
            p = exponent;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
    }
    // Only a whole text is a number: "0,6" (a decimal comma) or "0 .6" read
    // as 0 would silence a level without a word.
    const char* end = p;
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
        ++end;
    if (*end != 0)
        return std::numeric_limits<double>::quiet_NaN();
    double value = 0.0;
    if (std::from_chars (begin, p, value).ec != std::errc())
        value = std::strtod (std::string (begin, p).c_str(), nullptr); // beyond double: strtod's infinity or 0
    return negative ? -value : value;
}

const juce::StringArray* QNGValueText::namesOfRow (QNGRow row)
{
    switch (row)
    {
        case QNGRow::ampTypeIndex:        return &QNAmpModule::ampTypeStrings_;
        case QNGRow::ampCabinetMic1Index:
        case QNGRow::ampCabinetMic2Index: return &AmpCabinet::micTypeStrings_;
        case QNGRow::ampCabinetTypeIndex: return &AmpCabinet::cabTypeStrings_;
        case QNGRow::amp57DPreODType:
        case QNGRow::amp65TPreODType:
        case QNGRow::ampRock800PreODType:
        case QNGRow::ampTriplePreODType: return &QNPedalTypeNames::names;
        default:                         return nullptr;
    }
}

juce::String QNGValueText::toText (QNGRow row, float value, const juce::StringArray& soundModeNames)
{
    if (const auto* names = namesOfRow (row))
    {
        if (names->isEmpty())
            return {};
        const int k = std::isnan (value) ? 0 : (int) juce::jlimit (0.0f, (float) (names->size() - 1), value);
        return (*names)[k];
    }

    if (row == QNGRow::soundMode)
    {
        const float clamped = std::isnan (value) ? 0.0f : juce::jlimit (0.0f, (float) (soundModeNames.size() - 1), value);
        return soundModeNames[(int) clamped];
    }

    return shortestFloatText (value);
}

float QNGValueText::fromText (const juce::String& text, QNGRow row, const juce::StringArray& soundModeNames)
{
    if (const auto* names = namesOfRow (row))
    {
        for (int k = 0; k < names->size(); ++k)
            if (text.equalsIgnoreCase ((*names)[k]))
                return (float) k;
        return 0.0f;
    }

    if (row == QNGRow::soundMode)
    {
        bool hasLetter = false;
        for (auto c : text)
            hasLetter = hasLetter || (c < 128 && juce::CharacterFunctions::isLetter (c));
        if (hasLetter)
            return (float) juce::jmax (0, soundModeNames.indexOf (text));
        const auto n = QNLeadingInteger::parse (text, (juce::int64) 1 << 40);
        return n >= 0 && n < soundModeNames.size() ? (float) n : 0.0f;
    }

    // A value that is no number or not finite leaves its row as it was (the
    // dispatch ignores NaN); a finite one beyond float becomes the largest
    // float, which the dispatch clamps to the row.
    const double v = wholeNumber (text);
    if (! std::isfinite (v))
        return std::numeric_limits<float>::quiet_NaN();
    return (float) juce::jlimit ((double) std::numeric_limits<float>::lowest(),
                                 (double) std::numeric_limits<float>::max(), v);
}
