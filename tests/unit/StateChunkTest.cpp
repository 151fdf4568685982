/*
 * Checks the binary frame around a state document: a magic word, a length, one line of XML text
 * and a closing zero. A shared sample document is wrapped, and the tests then look at the raw
 * bytes, compare them with JUCE's own wrapper, or unwrap them again. The later tests copy a good
 * block and spoil one part of it, so that a null result can be traced to that part.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "QNStateChunk.h"

namespace
{
juce::XmlElement sampleDocument()
{
    juce::XmlElement root ("QNE_STATE");
    // The literal is split because d is a hex digit and would otherwise be read as part of the
    // escape before it.
    root.setAttribute ("Name", "Clean & \xc3\xa9" "dge");
    root.setAttribute ("Ver", "3.5.0");
    auto* p = root.createNewChildElement ("Parameter");
    p->setAttribute ("Name", "M-Mic 1 Vol");
    p->setAttribute ("Value", "0.6");
    p->setAttribute ("Index", 0);
    return root;
}
} // namespace

TEST (StateChunk, LayoutIsMagicLengthOneLineTextAndZero)
{
    juce::MemoryBlock block;
    QNStateChunk::wrap (sampleDocument(), block);

    const auto* b = static_cast<const juce::uint8*> (block.getData());
    // The smallest frame is 4 + 4 + 1 bytes; stopping here keeps the indexing below inside the
    // block.
    ASSERT_GE (block.getSize(), 9u);
    EXPECT_EQ (juce::String ((const char*) b, 4), "VC2!");
    // Built byte by byte, low byte first, so the host's byte order plays no part: 2c 01 00 00
    // gives 44 + 256 = 300.
    const auto length = (size_t) b[4] | ((size_t) b[5] << 8) | ((size_t) b[6] << 16) | ((size_t) b[7] << 24);
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (b[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) b + 8, (int) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QNE_STATE"));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_FALSE (text.containsChar ('\r'));
}

TEST (StateChunk, SameBytesAsJuceAndRoundTrips)
{
    juce::MemoryBlock ours, juces;
    QNStateChunk::wrap (sampleDocument(), ours);
    {
        // JUCE's own wrapper, reached without a processor instance.
        struct Access : juce::AudioProcessor
        {
            using juce::AudioProcessor::copyXmlToBinary;
            using juce::AudioProcessor::getXmlFromBinary;
        };
        Access::copyXmlToBinary (sampleDocument(), juces);
        EXPECT_EQ (ours, juces);
    }

    auto back = QNStateChunk::unwrap (ours.getData(), (int) ours.getSize());
    ASSERT_NE (back, nullptr);
    const auto original = sampleDocument();
    // With false, the attributes must also come back in the same order.
    EXPECT_TRUE (back->isEquivalentTo (&original, false));
    EXPECT_EQ (back->getStringAttribute ("Name"), sampleDocument().getStringAttribute ("Name"));
    EXPECT_EQ (back->getChildByName ("Parameter")->getStringAttribute ("Value"), "0.6");
}

TEST (StateChunk, MalformedChunksCarryNoDocument)
{
    juce::MemoryBlock good;
    QNStateChunk::wrap (sampleDocument(), good);
    const auto* g = static_cast<const char*> (good.getData());

    auto withLength = [&] (juce::uint32 length)
    {
        juce::MemoryBlock b (good);
        auto* p = static_cast<juce::uint8*> (b.getData());
        for (int i = 0; i < 4; ++i)
            p[4 + i] = (juce::uint8) (length >> (8 * i));
        return b;
    };

    EXPECT_EQ (QNStateChunk::unwrap (nullptr, 100), nullptr);
    EXPECT_EQ (QNStateChunk::unwrap (g, 8), nullptr);
    EXPECT_EQ (QNStateChunk::unwrap (g, -5), nullptr);

    juce::MemoryBlock otherMagic (good);
    static_cast<char*> (otherMagic.getData())[0] = 'X';
    EXPECT_EQ (QNStateChunk::unwrap (otherMagic.getData(), (int) otherMagic.getSize()), nullptr);

    auto zeroLength = withLength (0);
    EXPECT_EQ (QNStateChunk::unwrap (zeroLength.getData(), (int) zeroLength.getSize()), nullptr);

    // The top bit makes this -2147483648 when read as a signed int.
    auto negativeLength = withLength (0x80000000u);
    EXPECT_EQ (QNStateChunk::unwrap (negativeLength.getData(), (int) negativeLength.getSize()), nullptr);

    // Byte 8 is 0: empty text.
    juce::MemoryBlock emptyText (good);
    static_cast<char*> (emptyText.getData())[8] = 0;
    EXPECT_EQ (QNStateChunk::unwrap (emptyText.getData(), (int) emptyText.getSize()), nullptr);

    // Cut short in the middle of the text: the bytes present do not parse.
    EXPECT_EQ (QNStateChunk::unwrap (g, (int) good.getSize() / 2), nullptr);

    // Garbage after a valid header.
    juce::MemoryBlock garbage (good);
    // Starts at 8 to keep magic and length intact; the first text byte becomes 307 modulo 256 =
    // 51, the digit 3, so no tag opens there.
    for (size_t i = 8; i < garbage.getSize(); ++i)
        static_cast<juce::uint8*> (garbage.getData())[i] = (juce::uint8) (i * 37 + 11);
    EXPECT_EQ (QNStateChunk::unwrap (garbage.getData(), (int) garbage.getSize()), nullptr);
}

TEST (StateChunk, LengthLargerThanDataReadsOnlyWhatIsThere)
{
    juce::MemoryBlock good;
    QNStateChunk::wrap (sampleDocument(), good);
    juce::MemoryBlock big (good);
    auto* p = static_cast<juce::uint8*> (big.getData());
    // Gives 0x0fffffff, about 268 million: positive as a signed int, yet far beyond the block.
    p[4] = 0xff; p[5] = 0xff; p[6] = 0xff; p[7] = 0x0f;
    auto back = QNStateChunk::unwrap (big.getData(), (int) big.getSize());
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getTagName(), "QNE_STATE");

    // Without the closing zero byte the text still decodes.
    auto noZero = QNStateChunk::unwrap (good.getData(), (int) good.getSize() - 1);
    // The size less 1 and less the 8 header bytes still equals the stored length, so no text byte
    // is lost.
    ASSERT_NE (noZero, nullptr);
}
