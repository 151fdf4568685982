/*
 * Packs an XML document into a framed byte chunk and reads it back. Writing goes from wrap to
 * wrapText; both unwrap overloads end in getText, which bounds the text and has it checked before
 * a reader sees it. Nothing is kept between calls, and the view from getText is only as good as
 * the caller's bytes.
 */
#include "QNStateChunk.h"

#include <cstring>

#include "QNGuardedXml.h"
#include "QNXmlText.h"

void QNStateChunk::wrap (const juce::XmlElement& document, juce::MemoryBlock& block)
{
    std::string text;
    // Reserves 512 KiB up front, so that a large document does not make the string regrow and copy
    // itself again and again.
    text.reserve (1 << 19);
    QNXmlText::write (document, text);
    wrapText (text, block);
}

void QNStateChunk::wrapText (std::string_view text, juce::MemoryBlock& block)
{
    // The 9 is eight header bytes plus the closing 0; the new bytes may stay uninitialised because
    // each is written below. A text of 3 bytes gives a block of 12.
    block.setSize (text.size() + 9, false);
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    const auto textLength = (juce::uint32) text.size();
    for (int i = 0; i < 4; ++i)
    {
        // Shifting puts the lowest byte first on any host: the magic becomes 56 43 32 21.
        bytes[i] = (juce::uint8) ((magic >> (8 * i)) & 0xff);
        bytes[4 + i] = (juce::uint8) ((textLength >> (8 * i)) & 0xff);
    }
    std::memcpy (bytes + 8, text.data(), text.size());
    bytes[8 + text.size()] = 0;
}

std::unique_ptr<juce::XmlElement> QNStateChunk::unwrap (const void* data, int sizeInBytes)
{
    juce::String error;
    return unwrap (data, sizeInBytes, error);
}

std::unique_ptr<juce::XmlElement> QNStateChunk::unwrap (const void* data, int sizeInBytes, juce::String& error)
{
    const auto text = getText (data, sizeInBytes, error);
    if (text.empty())
        return nullptr;

    // A checked text of plain elements is read in one pass; anything else goes to JUCE's parser.
    if (auto document = QNXmlText::read (text.data(), text.size()))
        return document;
    auto result = QNGuardedXml::parse (text.data(), text.size(), QNGuardedXml::Kind::state);
    error = result.error;
    return std::move (result.root);
}

std::string_view QNStateChunk::getText (const void* data, int sizeInBytes, juce::String& error)
{
    error = {};

    if (data == nullptr || sizeInBytes < 9)
    {
        error = "the state is too short";
        return {};
    }

    const auto* bytes = static_cast<const juce::uint8*> (data);
    auto readLE32 = [bytes] (int offset)
    {
        return (juce::uint32) bytes[offset] | ((juce::uint32) bytes[offset + 1] << 8)
             | ((juce::uint32) bytes[offset + 2] << 16) | ((juce::uint32) bytes[offset + 3] << 24);
    };

    if (readLE32 (0) != magic)
    {
        error = "the state is not ours";
        return {};
    }

    // The stored length is signed in the wrapper's reading: 0 or "negative"
    // (at least 2^31) carries nothing.
    const auto storedLength = readLE32 (4);
    if (storedLength == 0 || storedLength > 0x7fffffffu)
    {
        error = "the state carries no document";
        return {};
    }

    const auto available = (size_t) (sizeInBytes - 8);
    // A stored length of 100 in a 20-byte chunk is cut to the 12 bytes present.
    auto length = std::min ((size_t) storedLength, available);
    const auto* text = reinterpret_cast<const char*> (bytes + 8);
    if (auto* zero = static_cast<const char*> (std::memchr (text, 0, length)))
        length = (size_t) (zero - text);

    // Reached when the first text byte is 0 although the stored length is not.
    if (length == 0)
    {
        error = "the state carries no document";
        return {};
    }

    if (error = QNGuardedXml::check (text, length, QNGuardedXml::Kind::state); error.isNotEmpty())
        return {};
    return { text, length };
}
