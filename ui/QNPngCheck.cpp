/*
 * Walks the chunks once, checking each length and checksum before using the contents, and gathers
 * the compressed image data on the way. Only when the end chunk has been reached is that data
 * inflated, purely to count the bytes that come out. The first failure returns false, and no
 * pixels are kept.
 */
#include "QNPngCheck.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
uint32_t readU32 (const unsigned char* p)
{
    return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
}

// Returns 0 for an unknown colour type as well as for a zero depth, which the header check treats
// as a refusal.
int bitsPerPixel (int colourType, int bitDepth)
{
    switch (colourType)
    {
        case 0: return bitDepth;
        case 2: return 3 * bitDepth;
        case 3: return bitDepth;
        case 4: return 2 * bitDepth;
        case 6: return 4 * bitDepth;
        default: return 0;
    }
}
} // namespace

bool QNPngCheck::isIntact (const void* data, size_t size)
{
    static const unsigned char signature[8] = { 137, 80, 78, 71, 13, 10, 26, 10 };
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (bytes == nullptr || size < 8 + 25 + 12 || std::memcmp (bytes, signature, 8) != 0)
        return false;

    size_t pos = 8;
    bool first = true, ended = false;
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    std::vector<unsigned char> compressed;
    while (pos + 12 <= size)
    {
        const uint32_t length = readU32 (bytes + pos);
        // The loop condition guarantees 12 bytes from pos, so this subtraction cannot wrap; adding
        // length to pos instead could.
        if (length > size - pos - 12)
            return false;
        const unsigned char* type = bytes + pos + 4;
        const unsigned char* body = bytes + pos + 8;
        // The checksum covers the four type bytes and the body but not the length field, hence 4 +
        // length.
        const uint32_t crc = (uint32_t) crc32 (crc32 (0L, Z_NULL, 0), type, 4 + length);
        if (crc != readU32 (body + length))
            return false;
        if (first)
        {
            if (std::memcmp (type, "IHDR", 4) != 0 || length != 13)
                return false;
            width = readU32 (body);
            height = readU32 (body + 4);
            bitDepth = body[8];
            colourType = body[9];
            interlace = body[12];
            if (width == 0 || height == 0 || width > 16384 || height > 16384 || bitsPerPixel (colourType, bitDepth) == 0)
                return false;
            first = false;
        }
        else if (std::memcmp (type, "IDAT", 4) == 0)
        {
            // One compressed stream may be split over several IDAT chunks at arbitrary bytes, so
            // the pieces are joined before inflating.
            compressed.insert (compressed.end(), body, body + length);
        }
        else if (std::memcmp (type, "IEND", 4) == 0)
        {
            ended = true;
            break;
        }
        pos += 12 + length;
    }
    if (! ended || compressed.empty())
        return false;

    // The image data must inflate to its end, and to the promised size when
    // the rows are stored one after the other.
    const uint64_t rowBytes = ((uint64_t) width * (uint64_t) bitsPerPixel (colourType, bitDepth) + 7) / 8;
    // Each row carries one filter byte ahead of its pixels: 10 pixels at 1 bit take 2 bytes, so 4
    // such rows make (2 + 1) * 4 = 12.
    const uint64_t expected = (rowBytes + 1) * height;
    z_stream stream {};
    if (inflateInit (&stream) != Z_OK)
        return false;
    stream.next_in = compressed.data();
    stream.avail_in = (uInt) compressed.size();
    std::vector<unsigned char> out (65536);
    uint64_t total = 0;
    int result = Z_OK;
    while (result == Z_OK)
    {
        // The same buffer is overwritten on each pass because only the count matters. Data that
        // stops early makes inflate return an error code, which ends the loop and fails the test
        // for Z_STREAM_END.
        stream.next_out = out.data();
        stream.avail_out = (uInt) out.size();
        result = inflate (&stream, Z_NO_FLUSH);
        total += out.size() - stream.avail_out;
        if (total > expected + 1)
            break;
    }
    inflateEnd (&stream);
    if (result != Z_STREAM_END)
        return false;
    return interlace != 0 || total == expected;
}
