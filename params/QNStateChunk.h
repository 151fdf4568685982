#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

/** The host state chunk: a plug-in state document in JUCE's binary XML
    wrapper.

    Layout: the magic 0x21324356 ("VC2!", little-endian), the length L of the
    text (unsigned 32-bit little-endian, chunk size - 9), the document as UTF-8
    XML on one line, and one 0 byte.

    Threading: pure functions, safe on any thread. */
class QNStateChunk
{
public:
    static constexpr juce::uint32 magic = 0x21324356;

    /** Builds the chunk bytes of a document into block (replacing its content). */
    static void wrap (const juce::XmlElement& document, juce::MemoryBlock& block);

    /** Builds the chunk bytes of a document's text (as QNXmlTextWriter writes
        it, header included) into block. */
    static void wrapText (std::string_view text, juce::MemoryBlock& block);

    /** The document text a chunk carries, checked by QNGuardedXml::check; an
        empty view with the reason in error when the chunk carries none or
        the guard refuses it. The view points into data. */
    static std::string_view getText (const void* data, int sizeInBytes, juce::String& error);

    /** Decodes a chunk. Returns null when the chunk carries no document: shorter
        than 9 bytes, another magic, a length of 0, or text that does not parse.
        A length larger than the data reads only the bytes present; the text
        stops at the first 0 byte. */
    static std::unique_ptr<juce::XmlElement> unwrap (const void* data, int sizeInBytes);

    /** Decodes a chunk as above; when it gives null, error says why (the
        document is checked by QNGuardedXml before it is parsed). */
    static std::unique_ptr<juce::XmlElement> unwrap (const void* data, int sizeInBytes, juce::String& error);
};
