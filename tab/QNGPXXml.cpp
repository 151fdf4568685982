/*
 * Turns XML elements into plain values, reading a missing piece as null, empty text or 0, so
 * numberOf (textOf (findChild (...))) needs no checks in between.
 */
#include "QNGPXXml.h"

#include "params/QNLeadingInteger.h"

#include <algorithm>
#include <limits>

const juce::XmlElement* QNGPXXml::findChild (const juce::XmlElement* e, const char* name)
{
    if (e == nullptr)
        return nullptr;

    for (auto* c = e->getFirstChildElement(); c != nullptr; c = c->getNextElement())
        if (! c->isTextElement() && c->getTagName().equalsIgnoreCase (name))
            return c;

    return nullptr;
}

juce::String QNGPXXml::textOf (const juce::XmlElement* e)
{
    if (e == nullptr)
        return {};

    auto* first = e->getFirstChildElement();
    return first != nullptr && first->isTextElement() ? first->getText() : juce::String();
}

int QNGPXXml::numberOf (const juce::String& text) { return QNLeadingInteger::parseInt (text); }

// Unlike findChild and textOf, this needs a non-null e; an absent attribute reads as empty text
// and gives 0.
int QNGPXXml::numberOfAttribute (const juce::XmlElement* e, const char* name)
{
    return numberOf (e->getStringAttribute (name));
}

std::vector<int> QNGPXXml::numbersOf (const juce::String& text)
{
    std::vector<int> numbers;
    const char* p = text.toRawUTF8();

    auto isSeparator = [] (char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };

    while (*p != 0)
    {
        while (isSeparator (*p))
            ++p;

        if (*p == 0)
            break;

        bool negative = false;

        if (*p == '-' || *p == '+')
            negative = *p++ == '-';

        int64_t value = 0;

        // Stopping at one past the int maximum at every digit keeps value * 10 within 64 bits, yet
        // still lets a negative item reach the int minimum.
        for (; *p >= '0' && *p <= '9'; ++p)
            value = std::min<int64_t> (value * 10 + (*p - '0'), (int64_t) std::numeric_limits<int>::max() + 1);

        value = negative ? -value : value;
        numbers.push_back ((int) std::clamp<int64_t> (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));

        // Drops the rest of the item, so "12.5" gives one number, 12, and "x" still gives a 0 that
        // holds its place in the list.
        while (*p != 0 && ! isSeparator (*p))
            ++p;
    }

    return numbers;
}
