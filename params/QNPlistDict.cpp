/*
 * Pairs plist keys with values by walking sibling elements: findDict picks the dict, then
 * forEachPair or findPair scans its direct children. The pointers handed out lead into the
 * caller's document, which must outlive them.
 */
#include "QNPlistDict.h"

namespace plistdict
{
bool isElementNamed (const juce::XmlElement& e, const char* name)
{
    return ! e.isTextElement() && e.getTagName().equalsIgnoreCase (name);
}

juce::XmlElement* nextElementSibling (const juce::XmlElement& e)
{
    auto* next = e.getNextElement();
    while (next != nullptr && next->isTextElement())
        next = next->getNextElement();
    return next;
}
} // namespace plistdict


juce::XmlElement* QNPlistDict::findDict (juce::XmlElement& root)
{
    if (root.getTagName().equalsIgnoreCase ("dict"))
        return &root;

    for (auto* child : root.getChildIterator())
        if (plistdict::isElementNamed (*child, "dict"))
            return child;

    return nullptr;
}

void QNPlistDict::forEachPair (juce::XmlElement& dict, const std::function<void (const Pair&)>& visit)
{
    for (auto* child = dict.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (! plistdict::isElementNamed (*child, "key"))
            continue;

        auto* value = plistdict::nextElementSibling (*child);
        // For key A, key B, string 1, A is skipped and B, reached next, pairs with 1.
        if (value == nullptr || plistdict::isElementNamed (*value, "key"))
            continue;

        // The loop steps on from child after visit returns, so visit must not delete the key
        // element.
        visit ({ child, value });
    }
}

QNPlistDict::Pair QNPlistDict::findPair (juce::XmlElement& dict, const juce::String& key)
{
    for (auto* child = dict.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        // Key text is compared untrimmed and case-sensitively, unlike tag names.
        if (! plistdict::isElementNamed (*child, "key") || child->getAllSubText() != key)
            continue;

        auto* value = plistdict::nextElementSibling (*child);
        // A match without a value does not end the search; a later duplicate may still have one.
        if (value == nullptr || plistdict::isElementNamed (*value, "key"))
            continue;

        return { child, value };
    }

    return {};
}
