#pragma once

#include "QNGParameterRowNames.h"

#include <juce_core/juce_core.h>

/** The text of a parameter value as state and preset documents store it, and
    the value read back from such a text. Stateless; any thread. */
class QNGValueText
{
public:
    /** A name for the amplifier, microphone, cabinet, sound-mode and pedal
        choices, otherwise the shortest decimal text of 6 to 9 significant
        digits that reads back as the same float. */
    static juce::String toText (QNGRow row, float value, const juce::StringArray& soundModeNames);

    /** The value of a row from its text: the position of a name for the named
        choices (0 for an unknown one), otherwise the decimal number the whole
        text is (NaN when it is none, and for "nan", "inf" and numbers beyond
        double, which the dispatch ignores). */
    static float fromText (const juce::String& text, QNGRow row, const juce::StringArray& soundModeNames);

    /** The name table of a row that stores a name, or null. */
    static const juce::StringArray* namesOfRow (QNGRow row);

    /** The shortest text of 6 to 9 significant digits, in the form of a default
        output stream, that reads back as the same float. */
    static juce::String shortestFloatText (float value);

    /** The decimal number a whole text is (blanks around it, sign, digits,
        fraction, exponent), NaN when the text is anything else (letters, an
        empty text, a decimal comma, a number followed by more text, a number
        in another base such as "0x10"). The words "inf" and "nan" give NaN
        too, a number beyond the range of double an infinity. */
    static double wholeNumber (const juce::String& text);
};
