/*
 * Turns table bytes into a tree of interpolators and appends the trailer that identifies a cache
 * file. The lenient path reads regions until something else appears; the strict path checks the
 * trailer and CRC first, then runs the same region reader and requires it to stop exactly at the
 * trailer. An owner pointer passed down decides whether regions view the bytes in place or copy
 * them. The trailer is written and read in the same field order, so both sides must change
 * together.
 */
#include "QNTriodeTableFile.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <zlib.h>

namespace
{
    /** A bounded little-endian cursor over memory. */
    struct ByteCursor
    {
        const unsigned char* data;
        size_t size, pos = 0;

        // Relies on pos never exceeding size; otherwise the unsigned difference would wrap to a
        // huge count. The read methods keep this by checking before they advance, and a failed
        // read leaves the cursor where it was.
        size_t left() const noexcept { return size - pos; }
        bool readInt (int& v) noexcept
        {
            if (left() < 4)
                return false;
            v = (int) juce::ByteOrder::littleEndianInt (data + pos);
            pos += 4;
            return true;
        }
        bool readFloat (float& v) noexcept
        {
            // The bits go through the integer reader, which settles byte order and alignment, and
            // are then copied unchanged into the float.
            int bits;
            if (! readInt (bits))
                return false;
            std::memcpy (&v, &bits, 4);
            return true;
        }
        bool readDouble (double& v) noexcept
        {
            if (left() < 8)
                return false;
            const auto bits = juce::ByteOrder::littleEndianInt64 (data + pos);
            std::memcpy (&v, &bits, 8);
            pos += 8;
            return true;
        }
    };

    constexpr unsigned char regionMarker[4] = { 0xfe, 0xfe, 0xfe, 0xfe };
    constexpr char trailerMarker[4] = { 'C', 'H', 'K', '1' };

    /** Reads one region head and its values at the cursor (after the marker). */
    std::unique_ptr<triodecc_d3_interpolator> readRegion (ByteCursor& c, bool& truncated,
                                                          const std::shared_ptr<const void>& owner)
    {
        truncated = true;
        int counts[3];
        float bounds[6];
        for (int& n : counts)
            if (! c.readInt (n))
                return nullptr;
        for (float& b : bounds)
            if (! c.readFloat (b))
                return nullptr;
        long long points = 1;
        for (int n : counts)
        {
            // Each count is checked against the bytes left before it is multiplied in, so a
            // corrupt header cannot ask for a huge allocation. Counts 2, 3 and 4 give 24 points
            // and need 96 bytes; with 95 left the region is refused. Zero and negative counts fail
            // here too.
            if (n < 1 || (long long) n > (long long) c.left())
                return nullptr;
            points *= n;
            if (points * 4 > (long long) c.left())
                return nullptr;
        }
        // In the first region the values begin at offset 44: 4 leading bytes, 4 of marker, 12 of
        // counts and 24 of bounds.
        const auto* first = c.data + c.pos;
        c.pos += (size_t) points * 4;
        truncated = false;
        const QNTriodeRegionAxes axes (counts, bounds);
        // Loaded bytes are viewed in place (the values start on a 4-byte boundary
        // of the block); bytes the caller keeps are copied.
        if (owner != nullptr && reinterpret_cast<std::uintptr_t> (first) % alignof (float) == 0)
            return std::make_unique<triodecc_d3_interpolator> (
                axes, QNTableValues (reinterpret_cast<const float*> (first), (size_t) points, owner));
        std::vector<float> values ((size_t) points);
        std::memcpy (values.data(), first, (size_t) points * 4);
        return std::make_unique<triodecc_d3_interpolator> (axes, QNTableValues (std::move (values)));
    }
} // namespace

std::unique_ptr<interpolator3d_node> QNTriodeTableFile::parseRegions (const void* data, size_t size, size_t* stopOffset)
{
    // Without an owner the values are copied, so the caller may free its data afterwards.
    return parseRegions (data, size, stopOffset, nullptr);
}

std::unique_ptr<interpolator3d_node> QNTriodeTableFile::parseRegions (const void* data, size_t size, size_t* stopOffset,
                                                                      const std::shared_ptr<const void>& owner)
{
    auto root = std::make_unique<interpolator3d_node>();
    std::vector<std::unique_ptr<triodecc_d3_interpolator>> regions;
    ByteCursor c { static_cast<const unsigned char*> (data), size };
    // The leading four bytes are skipped without being checked; shorter data puts the cursor at
    // its end, and the result is an empty root.
    c.pos = std::min<size_t> (4, size);
    while (c.left() >= 4 && std::memcmp (c.data + c.pos, regionMarker, 4) == 0)
    {
        const size_t start = c.pos;
        c.pos += 4;
        bool truncated = false;
        auto region = readRegion (c, truncated, owner);
        if (region == nullptr)
        {
            // Going back to the marker makes the reported stop offset point at the failed region,
            // which is how the strict parser notices it.
            c.pos = start;
            break;
        }
        regions.push_back (std::move (region));
    }
    root->addInterpolators (std::move (regions));
    if (stopOffset != nullptr)
        *stopOffset = c.pos;
    return root;
}

std::unique_ptr<interpolator3d_node> QNTriodeTableFile::parseCacheFile (const void* data, size_t size,
                                                                        const Trailer& expected, juce::String& error)
{
    return parseCacheFile (data, size, expected, error, nullptr);
}

std::unique_ptr<interpolator3d_node> QNTriodeTableFile::parseCacheFile (std::shared_ptr<const juce::MemoryBlock> bytes,
                                                                        const Trailer& expected, juce::String& error)
{
    if (bytes == nullptr)
    {
        error = "no data";
        return nullptr;
    }
    // Read before the call, because moving the pointer into the owner argument may empty it first.
    const auto* data = bytes->getData();
    const auto size = bytes->getSize();
    return parseCacheFile (data, size, expected, error, std::move (bytes));
}

// The order of the tests matters: the length check makes the trailer reads valid, and the CRC is
// verified before any region is built. The first failure sets the message and ends the parse.
std::unique_ptr<interpolator3d_node> QNTriodeTableFile::parseCacheFile (const void* data, size_t size,
                                                                        const Trailer& expected, juce::String& error,
                                                                        const std::shared_ptr<const void>& owner)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    auto fail = [&error] (const juce::String& why, size_t at) {
        error = why + " at byte " + juce::String ((juce::int64) at);
        return nullptr;
    };
    // The trailer takes 40 bytes, so anything under 44 is refused and the subtraction below cannot
    // wrap.
    if (size < 4 + (size_t) trailerSize)
        return fail ("file too short", size);
    const size_t trailerAt = size - (size_t) trailerSize;
    if (std::memcmp (bytes + trailerAt, trailerMarker, 4) != 0)
        return fail ("no trailer", trailerAt);
    ByteCursor t { bytes, size, trailerAt + 4 };
    int version = 0, rate = 0;
    double rg = 0, rk = 0, rp = 0;
    // These results need no check: the length test guarantees that all 40 trailer bytes are
    // present.
    t.readInt (version);
    t.readInt (rate);
    t.readDouble (rg);
    t.readDouble (rk);
    t.readDouble (rp);
    if (version != 1)
        return fail ("unknown version", trailerAt + 4);
    // Exact comparison works because doubles are stored bit for bit. A resistance that differs in
    // its last bit counts as another circuit, and a NaN never matches.
    if (rate != expected.rate || rg != expected.Rg || rk != expected.Rk || rp != expected.Rp)
        return fail ("table of another circuit or rate", trailerAt + 8);
    const auto storedCrc = juce::ByteOrder::littleEndianInt (bytes + size - 4);
    // Covers everything but the last four bytes, which hold the checksum itself.
    const auto crc = (juce::uint32) crc32 (0L, bytes, (uInt) (size - 4));
    if (storedCrc != crc)
        return fail ("checksum mismatch", size - 4);

    size_t stop = 0;
    auto tree = parseRegions (data, size, &stop, owner);
    // The trailer's marker differs from a region's, so an intact file stops the reader right
    // there. An earlier stop means a cut-off region or foreign bytes; a later one means a region
    // ran into the trailer.
    if (stop != trailerAt)
        return fail ("damaged region", stop);
    if (tree->empty())
        return fail ("no region", 4);

    // The region reader accepts a count of 1, but an axis needs two points to have a step, so that
    // is refused here. The walk covers the whole tree, since tables may sit in nested nodes.
    bool valid = true;
    std::function<void (const interpolator3d_node&)> check = [&] (const interpolator3d_node& n) {
        if (n.table != nullptr)
        {
            for (int a = 0; a < 3; ++a)
                valid = valid && n.table->axes.count[a] >= 2 && n.table->axes.step[a] > 0.0f;
            for (float v : n.table->values)
                valid = valid && std::isfinite (v) && (v <= 0.0f || v == 1.0f);
        }
        for (auto& ch : n.children)
            check (*ch);
    };
    check (*tree);
    if (! valid)
        return fail ("region with bad counts or values", 4);
    return tree;
}

// Call once, after the last region is in the block. The stream continues behind the existing bytes
// and its data includes them, so the CRC covers the table as well as the trailer fields written so
// far.
void QNTriodeTableFile::appendTrailer (juce::MemoryBlock& block, const Trailer& t)
{
    juce::MemoryOutputStream os (block, true);
    os.write (trailerMarker, 4);
    os.writeInt (1);
    os.writeInt (t.rate);
    os.writeDouble (t.Rg);
    os.writeDouble (t.Rk);
    os.writeDouble (t.Rp);
    const auto crc = (juce::uint32) crc32 (0L, static_cast<const Bytef*> (os.getData()), (uInt) os.getDataSize());
    os.writeInt ((int) crc);
}

// Used to refuse oversized files before memory is allocated for them. One region of 6000 points
// gives 44 + 40 + 24000 = 24084 bytes.
juce::int64 QNTriodeTableFile::maximumFileSize (const std::vector<wdf_variables_ranges_of_triodecc>& ranges)
{
    juce::int64 bytes = 4 + trailerSize;
    for (const auto& r : ranges)
        bytes += 4 + 3 * 4 + 6 * 4 + QNTriodeRegionAxes (r).points() * 4;
    return bytes;
}
