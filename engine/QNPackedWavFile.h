#pragma once

#include "QNDBFile.h"

#include <cstdint>
#include <memory>

/** The reader of one sample inside a packed sample file.

    A packed file holds many samples one after another; each is a 32-byte header
    followed by interleaved little-endian PCM frames:

        bytes 0-17   "qnwvPleaseDontHack"
        byte  18     channels, 1 or 2
        byte  19     bytes per sample, 2 or 3
        bytes 20-27  frame count, unsigned 64-bit, at least 1
        bytes 28-31  "boom"
        bytes 32...  frame count x channels x bytes per sample bytes of PCM

    The sample's frame 0 is data frame cueOffset ("CueOffset"). Reads convert
    16- or 24-bit PCM to float and, for looping samples, wrap at the loop end with
    a crossfade of crossfadeFrames frames from the frames before the loop start.

    Threading: the conversion buffers are process-wide: readFrames calls take
    turns on them (a lock held for one call; the loader and the disk-streaming
    thread read, never the audio thread). checkHeader and readFrames never
    allocate. */
class QNPackedWavFile
{
public:
    /** Size in bytes of each of the two shared work buffers. */
    static constexpr int workBufferBytes = 262272;
    /** Bytes of the header before each sample's frames. */
    static constexpr int headerBytes = 32;
    /** Length of the loop crossfade in frames. */
    static constexpr int crossfadeFrames = 441;
    /** Scale of 16-bit samples: 2^-15. */
    static constexpr float norm16_ = 3.0517578125e-05f;
    /** Scale of 24-bit samples placed in the upper bytes of a 32-bit word: 2^-31. */
    static constexpr float norm24_ = 4.656612873077393e-10f;

    /** Checks the header of the sample whose header lies at byte headerOffset of the
        packed file, with cueOffset frames skipped at the start of its data. Fills the
        fields below and sets valid on success.

        Besides the header fields the check makes sure that every frame the header
        announces lies inside the file. The file is opened through the record's
        counted open and released again whatever the outcome. */
    bool checkHeader (std::shared_ptr<QNDBFile> file, int64_t headerOffset, int64_t cueOffset);

    /** How a header check went. */
    enum class HeaderCheck
    {
        passed,
        failed,
        /** The system holds the header's bytes nowhere in memory: nothing was checked, and a
            check that waits for the disk is still to be asked. */
        notInMemory
    };
    /** checkHeader, waiting for the disk or not: without waitForDisk the header is read only
        when the system has its bytes in memory already (notInMemory otherwise). */
    HeaderCheck checkHeader (std::shared_ptr<QNDBFile> file, int64_t headerOffset, int64_t cueOffset, bool waitForDisk);

    /** Reads up to count frames from frame position into out (count x channels
        floats, interleaved) and returns the position from which the next read
        continues.

        loopMode is the sample's "UseLoop": 0 never loops, 1 loops only when loopFlag
        is set, anything else always loops. A looping read that crosses loopEnd
        crossfades the frames before it into the frames before loopStart and goes
        on from loopStart, as often as count asks for. Nothing is written past
        count frames; frames that could not be read come out as 0 within the chunk
        being converted. When position is at or past the end, nothing is written
        and position is returned. The file's descriptor must be open. framesWritten,
        when given, receives the number of frames written at the start of out (the
        rest of out is left as it was). following, when given, may receive the two frames that a
        read of 2 frames from the returned position would give (2 x channels floats), taken with the
        same system call; *followingRead tells whether it did (else following is left as it was). */
    uint64_t readFrames (float* out, uint64_t position, uint64_t count, int loopMode, int64_t loopStart,
                         int64_t loopEnd, bool loopFlag,
                         uint64_t* framesWritten = nullptr, float* following = nullptr, bool* followingRead = nullptr);

    /** Copies up to count frames of a 16-bit sample from frame position into out
        (count x channels values) as they are stored: no loop, no conversion.
        Returns the frames copied (fewer at the end of the sample or when the
        read fails). The file's descriptor must be open; never allocates and
        leaves the shared work buffers alone. */
    int64_t readPcm16 (int16_t* out, uint64_t position, uint64_t count) const;

    /** Converts n values of 16-bit PCM to float. */
    static void convert16 (const uint8_t* in, float* out, int64_t numValues) noexcept;
    /** Converts n values of 24-bit PCM to float. */
    static void convert24 (const uint8_t* in, float* out, int64_t numValues) noexcept;

    /** Byte position of the sample's header in the packed file. */
    int64_t offset = 0;
    /** Frames of the sample: header frame count minus the frames skipped at the start of the data
        ("CueOffset"). */
    uint64_t frames = 0;
    /** The packed file; shared with the pool and the other samples of the file. */
    std::shared_ptr<QNDBFile> file;
    /** Bytes from offset to the sample's frame 0. */
    int64_t dataOffset = 0;
    /** Frames that fit the raw work buffer. */
    int chunkFrames = 0;
    // A database holds thousands of readers: the small fields share a word.
    /** 1 or 2. */
    int channels : 8 = 0;
    /** channels x bytes per sample. */
    int frameBytes : 8 = 0;
    /** 1 for 16-bit, 0 for 24-bit, 2 before the header check. */
    int is16Bit : 8 = 2;
    /** The header check passed. */
    bool valid = false;
    /** 44100 for every sample; the header carries no rate. */
    static constexpr float sampleRate = 44100.0f;

private:
    /** Reads and converts n frames from sample frame pos into out; returns the frames read. With
        following, the last chunk also converts the two frames after them into it when the file
        gives them whole (sets *followingRead). */
    int64_t readChunked (int descriptor, float* out, int64_t pos, int64_t n, float* following = nullptr,
                         bool* followingRead = nullptr);
    /** Applies the loop crossfade to the frames [from, to) of a read that started at pos. */
    void crossfade (int descriptor, float* out, int64_t pos, int64_t from, int64_t to, int64_t loopStart,
                    int64_t loopEnd);
};
