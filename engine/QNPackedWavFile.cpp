#include "QNPackedWavFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <sys/uio.h>
#include <unistd.h>

#if defined(__SSE2__)
 #include <immintrin.h>
#endif

namespace
{
// Process-wide work buffers: raw PCM as read, and float work space (the
// crossfade source). One read at a time uses them: a database load and the
// disk-streaming thread (which serves the other instances meanwhile) take
// turns, one readFrames call each.
alignas (16) uint8_t tempIntBuffer[QNPackedWavFile::workBufferBytes];
alignas (16) float tempFloatBuffer[QNPackedWavFile::workBufferBytes / sizeof (float)];
std::mutex workBuffersLock;

constexpr char magic[] = "qnwvPleaseDontHack";
constexpr char tag[] = "boom";

/** pread that retries on EINTR and on short reads; returns the bytes read or -1. */
int64_t readFully (int fd, void* dest, int64_t bytes, int64_t position)
{
    int64_t done = 0;
    while (done < bytes)
    {
        const auto got = ::pread (fd, static_cast<uint8_t*> (dest) + done, (size_t) (bytes - done),
                                  (off_t) (position + done));
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return done > 0 ? done : -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}
} // namespace

//==============================================================================
bool QNPackedWavFile::checkHeader (std::shared_ptr<QNDBFile> packedFile, int64_t headerOffset, int64_t cueOffset)
{
    return checkHeader (std::move (packedFile), headerOffset, cueOffset, true) == HeaderCheck::passed;
}

QNPackedWavFile::HeaderCheck QNPackedWavFile::checkHeader (std::shared_ptr<QNDBFile> packedFile, int64_t headerOffset,
                                                           int64_t cueOffset, bool waitForDisk)
{
    constexpr auto failed = HeaderCheck::failed;
    valid = false;
    file = std::move (packedFile);
    offset = headerOffset;

    if (file == nullptr || ! file->openCounted())
        return failed;

    // Released on every path: a failed check keeps no descriptor behind.
    struct Release
    {
        QNDBFile& f;
        ~Release() { f.closeCounted(); }
    } release { *file };

    const int fd = file->getDescriptor();
    const int64_t fileSize = file->getSizeWhileOpen();
    if (fd < 0 || fileSize < 0 || headerOffset < 0 || cueOffset < 0)
        return failed;

    if (headerOffset > fileSize - headerBytes)
        return failed;

    uint8_t header[headerBytes];
    if (! waitForDisk)
    {
        // Only what the page cache holds; anything else (a page on the disk, or a system that
        // cannot tell) is left to the waiting read.
        iovec part { header, (size_t) headerBytes };
        if (::preadv2 (fd, &part, 1, (off_t) headerOffset, RWF_NOWAIT) != headerBytes)
            return HeaderCheck::notInMemory;
    }
    else if (readFully (fd, header, headerBytes, headerOffset) != headerBytes)
        return failed;

    if (std::memcmp (header, magic, 18) != 0)
        return failed;

    const int numChannels = header[18];
    const int bytesPerSample = header[19];
    if (numChannels != 1 && numChannels != 2)
        return failed;
    if (bytesPerSample != 2 && bytesPerSample != 3)
        return failed;

    uint64_t frameCount = 0;
    for (int i = 7; i >= 0; --i)
        frameCount = (frameCount << 8) | header[20 + i];

    if (std::memcmp (header + 28, tag, 4) != 0)
        return failed;

    const int bytesPerFrame = numChannels * bytesPerSample;
    // Every announced frame must lie inside the file; this also keeps every
    // later position computation far from overflowing.
    const auto available = (uint64_t) (fileSize - headerOffset - headerBytes) / (uint64_t) bytesPerFrame;
    if (frameCount == 0 || frameCount > available || frameCount < (uint64_t) cueOffset)
        return failed;

    channels = numChannels;
    is16Bit = bytesPerSample == 2 ? 1 : 0;
    frameBytes = bytesPerFrame;
    frames = frameCount - (uint64_t) cueOffset;
    dataOffset = headerBytes + cueOffset * frameBytes;
    chunkFrames = workBufferBytes / frameBytes;
    valid = true;
    return HeaderCheck::passed;
}

//==============================================================================
void QNPackedWavFile::convert16 (const uint8_t* in, float* out, int64_t numValues) noexcept
{
    int64_t i = 0;
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little)
    {
        // Eight values at a time: the file's little-endian words as they lie, sign-extended to 32
        // bits and converted (exact), then the same scaling as one at a time.
        const __m128 scale = _mm_set1_ps (norm16_);
        for (; i + 8 <= numValues; i += 8)
        {
            const __m128i words = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (in + 2 * i));
            const __m128i low = _mm_srai_epi32 (_mm_unpacklo_epi16 (words, words), 16);
            const __m128i high = _mm_srai_epi32 (_mm_unpackhi_epi16 (words, words), 16);
            _mm_storeu_ps (out + i, _mm_mul_ps (_mm_cvtepi32_ps (low), scale));
            _mm_storeu_ps (out + i + 4, _mm_mul_ps (_mm_cvtepi32_ps (high), scale));
        }
    }
#endif
    for (; i < numValues; ++i)
    {
        const auto v = (int16_t) (uint16_t) (in[2 * i] | (in[2 * i + 1] << 8));
        out[i] = (float) v * norm16_;
    }
}

void QNPackedWavFile::convert24 (const uint8_t* in, float* out, int64_t numValues) noexcept
{
    for (int64_t i = 0; i < numValues; ++i)
    {
        const auto word = (uint32_t) in[3 * i] << 8 | (uint32_t) in[3 * i + 1] << 16 | (uint32_t) in[3 * i + 2] << 24;
        out[i] = (float) (int32_t) word * norm24_;
    }
}

int64_t QNPackedWavFile::readPcm16 (int16_t* out, uint64_t position, uint64_t count) const
{
    if (! valid || is16Bit != 1 || file == nullptr || position >= frames || count == 0)
        return 0;
    const int fd = file->getDescriptor();
    if (fd < 0)
        return 0;

    const auto n = (int64_t) std::min<uint64_t> (count, frames - position);
    const auto got = readFully (fd, out, n * frameBytes, offset + dataOffset + (int64_t) position * frameBytes);
    if (got <= 0)
        return 0;
    const int64_t framesRead = got / frameBytes;
    if constexpr (std::endian::native == std::endian::big)
        for (int64_t i = 0; i < framesRead * channels; ++i)
            out[i] = (int16_t) (uint16_t) (((uint16_t) out[i] >> 8) | ((uint16_t) out[i] << 8));
    return framesRead;
}

int64_t QNPackedWavFile::readChunked (int fd, float* out, int64_t pos, int64_t m, float* following, bool* followingRead)
{
    int64_t total = 0;
    while (m > 0)
    {
        const int64_t n = std::min<int64_t> (m, chunkFrames);
        // The last chunk brings the two frames after the read along when the caller wants them and
        // they fit the work buffer: one system call instead of two.
        const int64_t extra = following != nullptr && n == m && (n + 2) * frameBytes <= workBufferBytes ? 2 : 0;
        const int64_t bytes = n * frameBytes, asked = (n + extra) * frameBytes;
        const auto got = readFully (fd, tempIntBuffer, asked, offset + dataOffset + (pos + total) * frameBytes);
        if (got < 0)
            break;
        // What the file did not give converts to silence.
        if (got < bytes)
            std::memset (tempIntBuffer + got, 0, (size_t) (bytes - got));

        if (is16Bit == 1)
            convert16 (tempIntBuffer, out + total * channels, n * channels);
        else
            convert24 (tempIntBuffer, out + total * channels, n * channels);
        if (extra > 0 && got == asked)
        {
            if (is16Bit == 1)
                convert16 (tempIntBuffer + bytes, following, extra * channels);
            else
                convert24 (tempIntBuffer + bytes, following, extra * channels);
            *followingRead = true;
        }

        const int64_t framesRead = std::min (got, bytes) / frameBytes;
        total += framesRead;
        m -= framesRead;
        if (framesRead == 0 || framesRead < n)
            break;
    }
    return total;
}

void QNPackedWavFile::crossfade (int fd, float* out, int64_t pos, int64_t from, int64_t to, int64_t loopStart,
                                 int64_t loopEnd)
{
    // The crossfade source is the run of frames just before the loop start; a
    // loop that starts earlier than a full crossfade gets a shorter one.
    const int64_t length = std::min<int64_t> ({ (int64_t) crossfadeFrames, loopStart, loopEnd });
    if (length <= 0)
        return;

    from = std::max ({ from, pos, loopEnd - length });
    to = std::min (to, loopEnd);
    if (from >= to)
        return;

    const int64_t bytes = length * frameBytes;
    std::memset (tempIntBuffer, 0, (size_t) bytes);
    if (readFully (fd, tempIntBuffer, bytes, offset + dataOffset + (loopStart - length) * frameBytes) < 0)
        return;
    if (is16Bit == 1)
        convert16 (tempIntBuffer, tempFloatBuffer, length * channels);
    else
        convert24 (tempIntBuffer, tempFloatBuffer, length * channels);

    const float len = (float) length;
    for (int64_t f = from; f < to; ++f)
    {
        const float own = (float) (loopEnd - f) / len;
        const float src = (float) (f - loopEnd + length) / len;
        for (int c = 0; c < channels; ++c)
        {
            float& o = out[(f - pos) * channels + c];
            o = o * own + tempFloatBuffer[(f - loopEnd + length) * channels + c] * src;
        }
    }
}

uint64_t QNPackedWavFile::readFrames (float* out, uint64_t position, uint64_t count, int loopMode, int64_t loopStart,
                                      int64_t loopEnd, bool loopFlag, uint64_t* framesWritten, float* following,
                                      bool* followingRead)
{
    uint64_t unused = 0;
    auto& done = framesWritten != nullptr ? *framesWritten : unused;
    done = 0;
    bool unusedRead = false;
    auto& nextRead = followingRead != nullptr ? *followingRead : unusedRead;
    nextRead = false;
    if (! valid || file == nullptr || position >= frames || count == 0)
        return position;
    const std::lock_guard<std::mutex> oneReadAtATime (workBuffersLock);

    const int fd = file->getDescriptor();
    if (fd < 0)
        return position;

    const auto total = (int64_t) frames;
    const auto pos = (int64_t) position;
    // The caller's buffer holds count frames; no real buffer comes near this bound.
    const auto wanted = (int64_t) std::min<uint64_t> (count, (uint64_t) INT64_MAX / 4);

    // Loop points outside the sample are pulled inside it; a loop without length does not loop.
    const int64_t le = std::min (loopEnd, total);
    const int64_t ls = std::max<int64_t> (0, loopStart);
    const bool looping = loopMode != 0 && (loopMode != 1 || loopFlag) && ls < le;

    if (looping && pos + wanted > le)
    {
        // A read that starts past the loop end continues at the matching place inside the loop.
        int64_t p = pos >= le ? ls + (pos - ls) % (le - ls) : pos;
        int64_t written = 0;
        while (written < wanted)
        {
            const int64_t d = std::min (wanted - written, le - p);
            const int64_t got = readChunked (fd, out + written * channels, p, d);
            crossfade (fd, out + written * channels, p, p, p + got, ls, le);
            done = (uint64_t) (written + got);
            if (got < d)
                return (uint64_t) (p + got);
            written += d;
            p = p + d == le ? ls : p + d;
        }
        return (uint64_t) p;
    }

    const int64_t n = std::min (wanted, total - pos);
    // The two frames after the read come along only where a read of them from the position returned
    // would neither pass the sample's end nor turn or crossfade at the loop end.
    const bool takeFollowing = following != nullptr && (! looping || pos + n + 2 <= le - crossfadeFrames)
                            && pos + n + 2 <= total;
    const int64_t got = takeFollowing ? readChunked (fd, out, pos, n, following, &nextRead) : readChunked (fd, out, pos, n);
    if (got < n)
        nextRead = false;
    done = (uint64_t) got;
    const int64_t p = pos + got;
    if (looping && p > le - crossfadeFrames)
    {
        crossfade (fd, out, pos, pos, p, ls, le);
        return (uint64_t) (p == le ? ls : p);
    }
    return (uint64_t) p;
}
