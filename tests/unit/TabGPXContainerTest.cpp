#include "TabTestWriters.h"

#include "tab/QNGPXReader.h"

#include <gtest/gtest.h>

using namespace tabtest;

namespace
{
    /** Decodes a BCFZ file built from the expected size and the given command bits. */
    std::vector<uint8_t> decode (uint32_t expected, const std::vector<uint8_t>& body)
    {
        std::vector<uint8_t> file { 'B', 'C', 'F', 'Z' };
        Bytes size;
        size.i32 ((int) expected);
        file.insert (file.end(), size.data.begin(), size.data.end());
        file.insert (file.end(), body.begin(), body.end());

        QNGPXReader reader (file.data(), file.size());
        for (int i = 0; i < 4; ++i)
            reader.readByte();

        std::vector<uint8_t> out;
        reader.decompress (out);
        return out;
    }

    std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
    {
        return std::vector<uint8_t> ((const uint8_t*) block.getData(), (const uint8_t*) block.getData() + block.getSize());
    }

    std::vector<uint8_t> extract (const std::vector<uint8_t>& sectors, bool* found = nullptr)
    {
        juce::MemoryBlock document;
        const bool ok = QNGPXReader::readUncompressedBuffer (sectors.data(), sectors.size(), document);
        if (found != nullptr)
            *found = ok;
        return bytesOf (document);
    }
}

TEST (TabGPXContainer, BitReader)
{
    const std::vector<uint8_t> file { 0b10110010, 0b01111111 };
    QNGPXReader reader (file.data(), file.size());
    EXPECT_EQ (reader.readBit(), 1);
    EXPECT_EQ (reader.readBits (3), 0b011);
    EXPECT_EQ (reader.readBitsReversed (3), 0b100); // bits 0, 0, 1 -> 4
    EXPECT_EQ ((uint8_t) reader.readByte(), 0b00111111); // not aligned: last bit of byte 0, seven of byte 1
    EXPECT_TRUE (reader.isExhausted());
    EXPECT_EQ (reader.readBits (8), 0b10000000); // the last bit, then zeros past the end
}

TEST (TabGPXContainer, Commands)
{
    {
        // A literal run of "ABC", then offset 3 with length 10: only 3 bytes are copied.
        BitWriter w;
        w.literal ({ 'T', 'A', 'G' });
        w.literal ({ 'X' });
        w.literal ({ 'A', 'B', 'C' });
        w.backReference (4, 3, 10);
        EXPECT_EQ (decode (100, w.bytes), (std::vector<uint8_t> { 'A', 'B', 'C', 'A', 'B', 'C' }));
    }
    {
        // Word size 0 and a literal count of 0 append nothing; the bits stay in step (5 + 3 bits).
        BitWriter w;
        w.backReference (0, 0, 0);
        w.literal ({});
        w.literal ({ 1, 2, 3 });
        w.literal ({ 4, 5 });
        EXPECT_EQ (decode (100, w.bytes), (std::vector<uint8_t> { 5 }));
    }
    {
        // A literal right at the start of the stream: its first byte is 5 bits of one file byte and 3 of the next.
        BitWriter w;
        w.literal ({ 0xff, 0x00, 0xaa });
        ASSERT_EQ (w.bytes[0] & 0xe0, 0b01100000);
        QNGPXReader reader (w.bytes.data(), w.bytes.size());
        EXPECT_EQ (reader.readBit(), 0);
        EXPECT_EQ (reader.readBitsReversed (2), 3);
        EXPECT_EQ ((uint8_t) reader.readByte(), 0xff);
        EXPECT_EQ ((uint8_t) reader.readByte(), 0x00);
        EXPECT_EQ ((uint8_t) reader.readByte(), 0xaa);
    }
    {
        // The expected size stops decoding, also in the middle of a command.
        BitWriter w;
        w.literal ({ 1, 2, 3 });
        w.literal ({ 4, 5, 6 });
        w.backReference (4, 6, 6);
        EXPECT_EQ (decode (8, w.bytes), (std::vector<uint8_t> { 5, 6, 1, 2 }));
    }
}

TEST (TabGPXContainer, HostileStreamsStayBounded)
{
    {
        // An expected size of 4 GB in a tiny file: decoding ends with the input.
        BitWriter w;
        w.literal ({ 1, 2, 3 });
        w.literal ({ 4 });
        const auto out = decode (0xffffffffu, w.bytes);
        EXPECT_LE (out.size(), 8u);
    }
    {
        // A back-reference reaching before the start of the output ends decoding.
        BitWriter w;
        w.literal ({ 1, 2, 3 });
        w.literal ({ 4, 5, 6 });
        w.backReference (8, 200, 4);
        w.literal ({ 7, 8, 9 });
        EXPECT_EQ (decode (100, w.bytes), (std::vector<uint8_t> { 5, 6 }));
    }
    {
        // The most a file can encode: every command a maximal back-reference.
        BitWriter w;
        w.literal ({ 1, 2, 3 });
        w.literal ({ 4, 5, 6 });
        for (int i = 0; i < 64; ++i)
            w.backReference (15, 6, 32767);
        EXPECT_EQ (decode (0xffffffffu, w.bytes).size(), 64u * 6u + 2u);
    }
}

TEST (TabGPXContainer, SectorWalk)
{
    std::vector<uint8_t> big (5000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (uint8_t) (i * 7);

    {
        // A file of 5000 bytes over sectors 7 and 9, behind other entries and their data.
        SectorImage image;
        image.addFile ("misc.xml", std::vector<uint8_t> (9000, 2)); // sectors 1 to 4, data full of 2s
        image.addSector();                                           // 5
        const size_t entry = image.addSector();                      // 6
        image.addSector(); image.addSector(); image.addSector();     // 7, 8, 9
        auto& d = image.data;
        SectorImage::put32 (d, entry * 4096, 2);
        std::memcpy (d.data() + entry * 4096 + 4, "score.gpif", 11);
        SectorImage::put32 (d, entry * 4096 + 140, 5000);
        SectorImage::put32 (d, entry * 4096 + 148, 7);
        SectorImage::put32 (d, entry * 4096 + 152, 9);
        std::copy (big.begin(), big.begin() + 4096, d.begin() + 7 * 4096);
        std::copy (big.begin() + 4096, big.end(), d.begin() + 9 * 4096);

        EXPECT_EQ (extract (image.data), big);
        const auto plainFile = image.plainFile();
        QNGPXReader reader (plainFile.data(), plainFile.size());
        juce::MemoryBlock document;
        ASSERT_TRUE (reader.readScoreDocument (document));
        EXPECT_EQ (bytesOf (document), big);

        const auto compressed = image.compressedFile();
        EXPECT_LT (compressed.size(), image.data.size() / 2);
        QNGPXReader unpacker (compressed.data(), compressed.size());
        ASSERT_TRUE (unpacker.readScoreDocument (document));
        EXPECT_EQ (bytesOf (document), big);
    }
    {
        // Two entries of the same name: the second wins. Names are exact.
        SectorImage image;
        image.addFile ("score.gpif", { 'o', 'n', 'e' });
        image.addFile ("Score.gpif", { 'b', 'a', 'd' });
        image.addFile ("score.gpif", { 't', 'w', 'o' });
        EXPECT_EQ (extract (image.data), (std::vector<uint8_t> { 't', 'w', 'o' }));

        SectorImage other;
        other.addFile ("Score.gpif", { 'x' });
        other.addFile (std::string (127, 'n'), { 'y' });
        bool found = true;
        extract (other.data, &found);
        EXPECT_FALSE (found);
    }
    {
        // Data shorter than sector 0 plus an entry type holds nothing.
        bool found = true;
        extract (std::vector<uint8_t> (4099, 0), &found);
        EXPECT_FALSE (found);
    }
}

TEST (TabGPXContainer, DamagedSectorsNeverLoopOrOverrun)
{
    auto entryAt = [] (std::vector<uint8_t>& d, size_t sector, const char* name, int size, std::vector<int> list)
    {
        SectorImage::put32 (d, sector * 4096, 2);
        std::memcpy (d.data() + sector * 4096 + 4, name, std::strlen (name));
        SectorImage::put32 (d, sector * 4096 + 140, size);
        size_t at = sector * 4096 + 148;
        for (int s : list)
        {
            SectorImage::put32 (d, at, s);
            at += 4;
        }
    };

    {
        // Entries whose data lists point back to earlier sectors: the walk goes on forward.
        std::vector<uint8_t> d (6 * 4096, 0);
        entryAt (d, 1, "a", 10, { 1 });
        entryAt (d, 2, "b", 10, { 1 });
        entryAt (d, 3, "score.gpif", 5, { 5 });
        entryAt (d, 4, "c", 10, { 2, 1 });
        std::memcpy (d.data() + 5 * 4096, "hello", 5);
        EXPECT_EQ (extract (d), (std::vector<uint8_t> { 'h', 'e', 'l', 'l', 'o' }));
    }
    {
        // Sectors outside the data, negative sectors, a size beyond the data, a list without end.
        std::vector<uint8_t> d (3 * 4096, 0);
        entryAt (d, 1, "score.gpif", 0x7fffffff, { 2, 99, 2 });
        std::fill (d.begin() + 2 * 4096, d.end(), 'z');
        EXPECT_EQ (extract (d), std::vector<uint8_t> (4096, 'z'));

        entryAt (d, 1, "score.gpif", 100, { -3, 2 });
        EXPECT_TRUE (extract (d).empty());

        std::vector<uint8_t> endless (2 * 4096, 0);
        entryAt (endless, 1, "score.gpif", 4096, {});
        std::fill (endless.begin() + 4096 + 148, endless.end(), 1);
        bool found = false;
        EXPECT_TRUE (extract (endless, &found).empty()); // a list without end, of sectors outside the data
        EXPECT_TRUE (found);
    }
    {
        // Every cut of a compressed container decodes what is there and never crashes.
        SectorImage image;
        image.addFile ("score.gpif", std::vector<uint8_t> (6000, 'q'));
        const auto file = image.compressedFile();

        for (size_t cut = 0; cut <= file.size(); cut += 3)
        {
            QNGPXReader reader (file.data(), cut);
            juce::MemoryBlock document;
            if (reader.readScoreDocument (document))
            {
                EXPECT_LE (document.getSize(), 6000u);
            }
        }
    }
}
