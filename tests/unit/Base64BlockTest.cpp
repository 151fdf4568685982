/*
 * Checks QNBase64Block::decode against JUCE's own decoder for text of the form
 * "<count>.<characters>", in which four characters carry three bytes. The decoder under test gets
 * just the characters after the dot, with their length and the wanted byte count passed
 * separately. Random blocks are encoded by JUCE, in some tests spoiled with a stray byte, and
 * decoded again. The NUL and in-place tests compare two calls of the decoder under test instead.
 * Fixed random seeds repeat the same data on each run.
 */
#include <gtest/gtest.h>

#include "params/QNBase64Block.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <string>

namespace
{
/** Decodes text ("<count>.<characters>") both ways: JUCE's decoder and ours. */
void expectSameAsJuce (const juce::String& text, const char* what)
{
    juce::MemoryBlock expected;
    // A failed ASSERT leaves only this helper, so the calling test goes on to its next case.
    ASSERT_TRUE (expected.fromBase64Encoding (text)) << what;

    const char* raw = text.toRawUTF8();
    const char* dot = std::strchr (raw, '.');
    ASSERT_NE (dot, nullptr) << what;
    juce::MemoryBlock decoded;
    // The length leaves out the count and the dot: "3.A" has 3 bytes and dot + 1 lies 2 bytes in,
    // so 1 character remains.
    QNBase64Block::decode (dot + 1, text.getNumBytesAsUTF8() - (size_t) (dot + 1 - raw), expected.getSize(), decoded);
    EXPECT_EQ (decoded, expected) << what;
}
} // namespace

TEST (Base64Block, DecodesAsJuceDoesForEncodedBlocksOfEveryLengthRemainder)
{
    juce::Random random (7);
    // One byte past a multiple of three needs two more characters, two bytes need three: 63, 64
    // and 65 leave remainders 0, 1 and 2.
    for (int size : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 63, 64, 65, 1000, 4099 })
    {
        juce::MemoryBlock block ((size_t) size);
        random.fillBitsRandomly (block.getData(), block.getSize());
        const auto text = block.toBase64Encoding();
        expectSameAsJuce (text, ("size " + juce::String (size)).toRawUTF8());

        juce::MemoryBlock decoded;
        const auto* dot = std::strchr (text.toRawUTF8(), '.');
        // Compared with the source block itself, so the round trip is checked apart from JUCE's
        // decoder.
        QNBase64Block::decode (dot + 1, std::strlen (dot + 1), block.getSize(), decoded);
        EXPECT_EQ (decoded, block) << size;
    }
}

TEST (Base64Block, TreatsStrayCharactersShortAndLongTextAsJuceDoes)
{
    // Each character brings 6 bits: "9.ABCD" fills 24 bits, or 3 bytes, and leaves 6 bytes zero,
    // while the 16 characters after "2." hold 12 bytes, of which 2 are kept.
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
    // The length of 9 spans the NUL. Four characters fill 3 of the 6 bytes, so reading on into
    // "EFGH" would change the other 3.
    QNBase64Block::decode (text, sizeof (text) - 1, 6, decoded);
    QNBase64Block::decode (text, 4, 6, expected);
    EXPECT_EQ (decoded, expected);
}

TEST (Base64Block, AStrayByteAnywhereInALongRunDecodesAsJuceDoes)
{
    // Long runs of the alphabet proper are decoded many characters at a time; a byte outside it
    // at any place of such a run (skipped, counting as zero bits, or ending the text) must leave
    // the same bytes as one character at a time.
    juce::Random random (11);
    juce::MemoryBlock block (300);
    random.fillBitsRandomly (block.getData(), block.getSize());
    const auto text = block.toBase64Encoding();
    const auto dot = text.indexOfChar ('.');
    for (const char* stray : { "\n", ",", "\xc3\xa9", "~" })
        for (int at = 0; at < 80; ++at)
        {
            const auto spoiled = text.substring (0, dot + 1 + at) + juce::String::fromUTF8 (stray)
                               + text.substring (dot + 1 + at);
            expectSameAsJuce (spoiled, ("stray byte at " + juce::String (at)).toRawUTF8());
        }

    // A NUL ends the text wherever it stands.
    const auto* raw = text.toRawUTF8() + dot + 1;
    // 31, 32 and 33 put the NUL just before, on and just after a 32-character boundary.
    for (size_t at : { (size_t) 0, (size_t) 5, (size_t) 31, (size_t) 32, (size_t) 33, (size_t) 70 })
    {
        std::string withNul (raw);
        withNul.insert (at, 1, '\0');
        juce::MemoryBlock decoded, expected;
        QNBase64Block::decode (withNul.data(), withNul.size(), block.getSize(), decoded);
        QNBase64Block::decode (raw, at, block.getSize(), expected);
        EXPECT_EQ (decoded, expected) << at;
    }
}

TEST (Base64Block, DecodingInPlaceGivesWhatDecodingElsewhereGives)
{
    // The configuration loader decodes into the memory that holds the text, from its start.
    juce::Random random (5);
    for (int size : { 1, 2, 3, 40, 1000, 4099 })
        for (const char* stray : { "", "\n", ",", "\xc3\xa9" })
        {
            juce::MemoryBlock block ((size_t) size);
            random.fillBitsRandomly (block.getData(), block.getSize());
            auto text = block.toBase64Encoding();
            const auto dot = text.indexOfChar ('.');
            text = text.substring (0, dot + 1 + size / 3) + juce::String::fromUTF8 (stray) + text.substring (dot + 1 + size / 3);

            std::string buffer (text.toRawUTF8());
            const auto offset = (size_t) buffer.find ('.') + 1;
            juce::MemoryBlock expected;
            // This must run first: decoding in place overwrites the characters. Output starts at
            // the count, ahead of the text being read, and grows by 3 bytes for 4 characters.
            QNBase64Block::decode (buffer.data() + offset, buffer.size() - offset, block.getSize(), expected);
            auto* start = reinterpret_cast<uint8_t*> (buffer.data());
            QNBase64Block::decode (buffer.data() + offset, buffer.size() - offset, block.getSize(), start);
            EXPECT_EQ (std::memcmp (start, expected.getData(), block.getSize()), 0) << size << " " << stray;
        }
}
