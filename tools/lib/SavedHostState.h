#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>

/** A host's saved state of the plug-in as JUCE's VST3 hosting writes it (an
    XML document whose "IComponent" holds the plug-in's chunk in base 64, as
    orvo-host reads --state-in and --state-at), and the plug-in's document in
    it: made, read and edited. */
struct SavedHostState
{
    /** A host's state carrying text as the plug-in's chunk. */
    static juce::MemoryBlock hostState (std::string_view text);

    /** The same carrying a plug-in document. */
    static juce::MemoryBlock hostState (const juce::XmlElement& document);

    /** The same carrying the plug-in's chunk as it is. */
    static juce::MemoryBlock hostStateOfChunk (const juce::MemoryBlock& chunk);

    /** Writes to `out` a host's saved state with the plug-in's document
        changed by edit; false (nothing written) when the saved state holds
        no plug-in document. */
    static bool editSavedState (const juce::MemoryBlock& saved, const juce::File& out,
                                const std::function<void (juce::XmlElement&)>& edit);

    /** The same from a saved state file. */
    static bool editSavedState (const juce::File& saved, const juce::File& out, const std::function<void (juce::XmlElement&)>& edit);

    /** Sets every "Parameter" row of a plug-in document named `name`; false when there is none. */
    static bool setRow (juce::XmlElement& document, const juce::String& name, const juce::String& value);

    /** Replaces the rows of a plug-in document with only the given ones (name,
        value): loaded, it changes those rows and nothing else (a whole state
        would also reload the patterns and the riff, which ends the notes that
        play). */
    static void keepOnlyRows (juce::XmlElement& document, std::initializer_list<std::pair<juce::String, juce::String>> rows);

    /** The plug-in's state document inside a host's saved state; null when there is none. */
    static std::unique_ptr<juce::XmlElement> pluginDocument (const juce::MemoryBlock& saved);
};
