#pragma once

#include <juce_core/juce_core.h>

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

    /** Decodes a chunk. Returns null when the chunk carries no document: shorter
        than 9 bytes, another magic, a length of 0, or text that does not parse.
        A length larger than the data reads only the bytes present; the text
        stops at the first 0 byte. */
    static std::unique_ptr<juce::XmlElement> unwrap (const void* data, int sizeInBytes);

    /** Decodes a chunk as above; when it gives null, error says why (the
        document is checked by QNGuardedXml before it is parsed). */
    static std::unique_ptr<juce::XmlElement> unwrap (const void* data, int sizeInBytes, juce::String& error);
};
