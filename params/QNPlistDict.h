#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The dict of a property-list document (settings files, bundle Info.plist):
    key elements each followed by a value element. Tag names are compared
    ignoring case; stray text between elements is skipped.

    Threading: pure functions over one document, any thread. */
class QNPlistDict
{
public:
    /** A key element with the value element that follows it. */
    struct Pair
    {
        juce::XmlElement* keyElement = nullptr;
        juce::XmlElement* valueElement = nullptr;
    };

    /** The document element itself when it is a dict, else its first dict child. */
    static juce::XmlElement* findDict (juce::XmlElement& root);

    /** Calls visit for every key of the dict that has a value after it, in
        document order. A key at the end, or followed by another key, is not a
        pair and is passed over. */
    static void forEachPair (juce::XmlElement& dict, const std::function<void (const Pair&)>& visit);

    /** The first pair whose key's whole text equals key exactly, or an empty
        pair. Only key elements are compared, so a value whose text equals a
        key name cannot take over the lookup. */
    static Pair findPair (juce::XmlElement& dict, const juce::String& key);

private:
    QNPlistDict() = delete;
};
