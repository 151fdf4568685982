#include <gtest/gtest.h>

#include "params/QNBase64Block.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace
{
/** Decodes text ("<count>.<characters>") both ways: JUCE's decoder and ours. */
void expectSameAsJuce (const juce::String& text, const char* what)
{
    juce::MemoryBlock expected;
    ASSERT_TRUE (expected.fromBase64Encoding (text)) << what;

    const char* raw = text.toRawUTF8();
    const char* dot = std::strchr (raw, '.');
    ASSERT_NE (dot, nullptr) << what;
    juce::MemoryBlock decoded;
    QNBase64Block::decode (dot + 1, text.getNumBytesAsUTF8() - (size_t) (dot + 1 - raw), expected.getSize(), decoded);
    EXPECT_EQ (decoded, expected) << what;
}
} // namespace

TEST (Base64Block, DecodesAsJuceDoesForEncodedBlocksOfEveryLengthRemainder)
{
    juce::Random random (7);
    for (int size : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 63, 64, 65, 1000, 4099 })
    {
        juce::MemoryBlock block ((size_t) size);
        random.fillBitsRandomly (block.getData(), block.getSize());
        const auto text = block.toBase64Encoding();
        expectSameAsJuce (text, ("size " + juce::String (size)).toRawUTF8());

        juce::MemoryBlock decoded;
        const auto* dot = std::strchr (text.toRawUTF8(), '.');
        QNBase64Block::decode (dot + 1, std::strlen (dot + 1), block.getSize(), decoded);
        EXPECT_EQ (decoded, block) << size;
    }
}

TEST (Base64Block, TreatsStrayCharactersShortAndLongTextAsJuceDoes)
{
    const struct
    {
        const char* text;
        const char* what;
    } cases[] = {
        { "6.ABC,-/DEF:;<=>?@[]^_`xyz", "characters of the table's range outside the alphabet count as zero bits" },
        { "6.AB C\nD\tEF{|}~!\"#$%&'()*gh", "bytes outside the range are skipped" },
        { "9.ABCD", "bytes the characters do not reach are zero" },
        { "2.ABCDEFGHIJKLMNOP", "bits past the count are dropped" },
        { "3.A", "an unfinished byte keeps its bits" },
        { "0.ABCD", "an empty block" },
    };
    for (const auto& c : cases)
        expectSameAsJuce (c.text, c.what);

    // Non-ASCII characters are skipped (all of their bytes).
    expectSameAsJuce (juce::String::fromUTF8 ("4.AB\xc3\xa9" "CD\xe2\x82\xac" "EF"), "non-ASCII characters");
}

TEST (Base64Block, StopsAtTheFirstNul)
{
    const char text[] = "ABCD\0EFGH";
    juce::MemoryBlock decoded, expected;
    QNBase64Block::decode (text, sizeof (text) - 1, 6, decoded);
    QNBase64Block::decode (text, 4, 6, expected);
    EXPECT_EQ (decoded, expected);
}
