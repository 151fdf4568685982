#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The small reading steps of a version 6 tab file's score document: child
    look-up, element texts and the numbers written in them.

    Stateless; any thread. */
struct QNGPXXml
{
    /** The first child element whose name matches ignoring case; null without one (or without e). */
    static const juce::XmlElement* findChild (const juce::XmlElement* e, const char* name);

    /** The text of the element's first child node; empty without one. */
    static juce::String textOf (const juce::XmlElement* e);

    /** The leading decimal integer of a text (blanks and one sign allowed), 0 without digits. */
    static int numberOf (const juce::String& text);

    /** numberOf of an attribute of e. */
    static int numberOfAttribute (const juce::XmlElement* e, const char* name);

    /** The numbers of a list: the text split at spaces, tabs, carriage returns
        and line feeds, empty items dropped, each item's sign and digits read
        and clamped to the int range. */
    static std::vector<int> numbersOf (const juce::String& text);

    /** Calls fn with every child element of e (none without e). */
    template <typename Fn>
    static void forEachChild (const juce::XmlElement* e, Fn&& fn)
    {
        if (e == nullptr)
            return;

        for (auto* c = e->getFirstChildElement(); c != nullptr; c = c->getNextElement())
            if (! c->isTextElement())
                fn (*c);
    }
};
