/*
 * Takes a GPX file held in memory apart and hands its score to QNGPXScore. readSong drives the
 * path: readScoreDocument checks the four-byte tag, decompress unpacks a BCFZ body into sectors,
 * readUncompressedBuffer copies the score document out of those sectors, and parseSong turns it
 * into XML and then into a song. The bit readers share position, currentByte and bitPosition, and
 * the tag is read through them too, so decompress starts right behind it. These are never rewound,
 * so a second read needs a new reader.
 */
#include "QNGPXReader.h"

#include "QNGPXScore.h"
#include "params/QNGuardedXml.h"

#include <algorithm>
#include <cstring>

QNGPXReader::QNGPXReader (const void* fileData, size_t fileSize) noexcept
    : data (static_cast<const uint8_t*> (fileData)), size (fileSize)
{
}

//==============================================================================
int QNGPXReader::readBit() noexcept
{
    // 8 means the current byte is used up. Past the end of the file a 0 byte is loaded and
    // position stays at size, so reading on yields 0 bits and never leaves the buffer.
    if (bitPosition >= 8)
    {
        currentByte = position < size ? data[position] : 0;
        position = std::min (position + 1, size);
        bitPosition = 0;
    }

    const int bit = (currentByte >> (7 - bitPosition)) & 1;
    ++bitPosition;
    return bit;
}

int8_t QNGPXReader::readByte() noexcept
{
    if (bitPosition >= 8)
    {
        // At a byte boundary the next file byte comes through unchanged.
        currentByte = position < size ? data[position] : 0;
        position = std::min (position + 1, size);
        return (int8_t) currentByte;
    }

    // The rest of the current byte, then the top bits of the next one.
    const int used = bitPosition;
    // With 3 bits used, the 5 left over move to the top and the top 3 bits of the next byte fill
    // in below. bitPosition stays at 3, because just as many bits of the new byte are now used.
    const int high = (currentByte << used) & 0xff;
    currentByte = position < size ? data[position] : 0;
    position = std::min (position + 1, size);
    return (int8_t) (uint8_t) (high | (currentByte >> (8 - used)));
}

int QNGPXReader::readBits (int n) noexcept
{
    int value = 0;

    for (int i = 0; i < n; ++i)
        value = (value << 1) | readBit();

    return value;
}

int QNGPXReader::readBitsReversed (int n) noexcept
{
    int value = 0;

    // The first bit read has the weight 1: the bits 1, 0 give 1 here, whereas readBits gives 2.
    for (int i = 0; i < n; ++i)
        value |= readBit() << i;

    return value;
}

//==============================================================================
void QNGPXReader::decompress (std::vector<uint8_t>& out)
{
    uint32_t expected = 0;

    for (int i = 0; i < 4; ++i)
        expected |= (uint32_t) (uint8_t) readByte() << (8 * i);

    // One command of at most 35 bits copies at most 32767 bytes, so the
    // input bounds what it can honestly decode; the size field cannot ask for more.
    const uint64_t remainingBits = (uint64_t) (size - std::min (size, position)) * 8;
    // A copy command takes 1 flag bit, 4 size bits and two numbers of up to 15 bits, 35 in total.
    // With 35 bytes left, 280 / 35 + 1 = 9 commands allow 294903 bytes.
    const uint64_t encodable = (remainingBits / 35 + 1) * 32767;
    const size_t limit = (size_t) std::min<uint64_t> ({ (uint64_t) expected, encodable, (uint64_t) maxDecodedSize });

    out.clear();
    // At most 64 MB are reserved up front; a larger output grows as it is really decoded.
    out.reserve (std::min<size_t> (limit, 64u * 1024u * 1024u));

    while (out.size() < limit && ! isExhausted())
    {
        if (readBit() == 1)
        {
            const int wordSize = readBits (4);

            // Nothing to copy; the five bits read so far still move the loop forward.
            if (wordSize == 0)
                continue;

            const size_t offset = (size_t) readBitsReversed (wordSize);
            const size_t length = (size_t) readBitsReversed (wordSize);
            const size_t outputSize = out.size();

            if (offset > outputSize)
                break; // reaches before the start of the output: damaged

            const size_t count = std::min ({ offset, length, limit - outputSize });
            const size_t from = outputSize - offset;

            // count <= offset, so every byte copied existed before the command.
            out.resize (outputSize + count);
            std::memcpy (out.data() + outputSize, out.data() + from, count);
        }
        else
        {
            // A literal run holds 0 to 3 bytes, which need not start at a byte boundary.
            const int count = readBitsReversed (2);

            for (int i = 0; i < count && out.size() < limit; ++i)
                out.push_back ((uint8_t) readByte());
        }
    }

    // Removed last, because copy commands may reach back into these four bytes.
    const size_t innerTag = std::min<size_t> (4, out.size());
    out.erase (out.begin(), out.begin() + (std::ptrdiff_t) innerTag);
}

namespace
{
    constexpr size_t sectorSize = 4096;

    int32_t readInt32 (const uint8_t* p) noexcept
    {
        // Built from single bytes, so neither the alignment of p nor the byte order of the machine
        // matters.
        return (int32_t) ((uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24));
    }
}

bool QNGPXReader::readUncompressedBuffer (const uint8_t* sectors, size_t dataSize, juce::MemoryBlock& document)
{
    // Sector 0 is skipped, so at least the first four bytes of sector 1 must exist.
    if (dataSize < sectorSize + 4)
        return false;

    bool found = false;
    size_t scoreList = 0;
    size_t scoreListEnd = 0;
    int64_t scoreSize = 0;
    size_t p = sectorSize;

    while (p + 3 < dataSize)
    {
        if (readInt32 (sectors + p) == 2)
        {
            // Within an entry the name starts at byte 4, the file size at 140 and the sector list
            // at 148.
            const size_t entry = p;
            const size_t nameStart = p + 4;
            size_t nameLength = 0;

            while (nameLength < 127 && nameStart + nameLength < dataSize && sectors[nameStart + nameLength] != 0)
                ++nameLength;

            // The data-sector list, ended by 0; a list running off the data ends there.
            const size_t listStart = p + 148;
            size_t listEnd = listStart;
            int64_t lastSector = 0;

            while (listEnd + 3 < dataSize)
            {
                const int32_t s = readInt32 (sectors + listEnd);

                if (s == 0)
                    break;

                lastSector = s;
                listEnd += 4;
            }

            if (nameLength == 10 && std::memcmp (sectors + nameStart, "score.gpif", 10) == 0)
            {
                // A later entry of the same name replaces an earlier one, so
                // only the last one is copied once the walk is over.
                found = true;
                scoreList = listStart;
                scoreListEnd = listEnd;
                scoreSize = p + 143 < dataSize ? readInt32 (sectors + p + 140) : 0;
            }

            // Go on behind the entry's last data sector and behind its list,
            // but never back to a sector already seen.
            const int64_t behindData = lastSector * (int64_t) sectorSize;
            const size_t listSector = (listEnd / sectorSize) * sectorSize;
            // An entry at 4096 with the data sectors 2 and 3 puts p at 12288, and the step below
            // moves it on to 16384. Data sectors are jumped so that their content cannot pass for
            // an entry.
            p = std::max (entry, listSector);

            if (behindData > (int64_t) p)
                p = behindData >= (int64_t) dataSize ? dataSize : (size_t) behindData;
        }

        p += sectorSize;
    }

    if (! found)
        return false;

    document.reset();
    // The stored size may be negative or far too large; clamped to the data, it also bounds the
    // allocation.
    const size_t wanted = (size_t) std::clamp<int64_t> (scoreSize, 0, (int64_t) dataSize);
    document.ensureSize (wanted);
    size_t written = 0;

    for (size_t i = scoreList; i < scoreListEnd && written < wanted; i += 4)
    {
        const int64_t s = readInt32 (sectors + i);

        if (s <= 0 || s * (int64_t) sectorSize >= (int64_t) dataSize)
            break; // a sector outside the data: the file ends here

        const size_t from = (size_t) s * sectorSize;
        // The last sector may be used in part: 5000 bytes take 4096 from the first sector and 904
        // from the second.
        const size_t count = std::min ({ sectorSize, wanted - written, dataSize - from });
        document.copyFrom (sectors + from, written, count);
        written += count;
    }

    document.setSize (written);
    return true;
}

bool QNGPXReader::readScoreDocument (juce::MemoryBlock& document)
{
    char tag[4];

    for (auto& c : tag)
        c = (char) readByte();

    if (std::memcmp (tag, "BCFZ", 4) == 0)
    {
        std::vector<uint8_t> sectors;
        decompress (sectors);
        if (readUncompressedBuffer (sectors.data(), sectors.size(), document))
            return true;
        error = "its compressed container holds no score document (the file may be cut short)";
        return false;
    }

    if (std::memcmp (tag, "BCFS", 4) == 0 && size >= 4)
    {
        if (readUncompressedBuffer (data + 4, size - 4, document))
            return true;
        error = "its container holds no score document";
        return false;
    }

    error = "it is no GPX container (it does not begin with BCFZ or BCFS)";
    return false;
}

bool QNGPXReader::readSong (QNTabSong& song)
{
    juce::MemoryBlock document;

    if (! readScoreDocument (document))
        return false;

    const auto problem = parseSong (song, document);
    if (problem.isEmpty())
        return true;
    error = "its score document is damaged (" + problem + ")";
    return false;
}

juce::String QNGPXReader::parseSong (QNTabSong& song, const juce::MemoryBlock& document)
{
    // The guard refuses what JUCE's parser cannot read safely; none of it is a score.
    auto parsed = QNGuardedXml::parse (document.getData(), document.getSize(), QNGuardedXml::Kind::score);
    if (parsed.root == nullptr)
        return parsed.error.isNotEmpty() ? parsed.error : juce::String ("it is no XML document");
    // The budget follows the document size: 800000 bytes give 800000 / 8 + 100000 = 200000 units.
    parseScore (*parsed.root, song, getWorkBudget (document.getSize()));
    return {};
}

void QNGPXReader::parseScore (const juce::XmlElement& root, QNTabSong& song, int64_t workBudget)
{
    QNGPXScore::parse (root, song, workBudget);
}
