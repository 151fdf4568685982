#include <gtest/gtest.h>

#include "QNDBWriter.h"
#include "QNPackedWavFile.h"
#include "unit/SampleDBFixture.h"

#include <algorithm>
#include <cstring>
#include <iterator>

using namespace sampledb_test;

namespace
{
class PackedSampleFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TempRoot::clear();
        path = TempRoot::get().getChildFile ("test.pack");
    }

    /** Writes bytes as the packed file and returns its record. */
    std::shared_ptr<QNDBFile> writeFile (const std::vector<uint8_t>& bytes)
    {
        path.replaceWithData (bytes.data(), bytes.size());
        return std::make_shared<QNDBFile> ("db", "test.pack", path.getFullPathName().toStdString());
    }

    /** A packed file holding one 16-bit mono ramp sample of n frames after `lead` bytes. */
    std::shared_ptr<QNDBFile> rampFile (int64_t frames, size_t lead = 0)
    {
        std::vector<uint8_t> bytes (lead, 0x55);
        const auto header = QNDBWriter::makeHeader (1, 2, (uint64_t) frames);
        bytes.insert (bytes.end(), header.begin(), header.end());
        const auto pcm = rampPcm16 (frames);
        bytes.insert (bytes.end(), pcm.begin(), pcm.end());
        return writeFile (bytes);
    }

    /** A ready reader over a ramp sample with its file open. */
    QNPackedWavFile openRamp (int64_t frames)
    {
        QNPackedWavFile reader;
        EXPECT_TRUE (reader.checkHeader (rampFile (frames), 0, 0));
        reader.file->openCounted();
        return reader;
    }

    juce::File path;
};

TEST_F (PackedSampleFile, HeaderCheckRejectsDamagedHeadersAndReleasesTheFile)
{
    struct Case
    {
        const char* what;
        std::function<void (std::vector<uint8_t>&)> damage;
        int64_t cueOffset;
        bool passes;
    };
    const std::vector<Case> cases {
        { "intact", [] (auto&) {}, 0, true },
        { "magic first byte", [] (auto& b) { b[0] ^= 1; }, 0, false },
        { "magic last byte", [] (auto& b) { b[17] ^= 1; }, 0, false },
        { "channels 0", [] (auto& b) { b[18] = 0; }, 0, false },
        { "channels 3", [] (auto& b) { b[18] = 3; }, 0, false },
        { "bytes per sample 1", [] (auto& b) { b[19] = 1; }, 0, false },
        { "bytes per sample 4", [] (auto& b) { b[19] = 4; }, 0, false },
        { "frame count 0", [] (auto& b) { std::memset (b.data() + 20, 0, 8); }, 0, false },
        { "tag", [] (auto& b) { b[31] = 'x'; }, 0, false },
        { "frame count beyond the file", [] (auto& b) { b[21] = 0x10; }, 0, false },
        { "huge frame count", [] (auto& b) { std::memset (b.data() + 20, 0xff, 8); }, 0, false },
        { "stereo makes the data too short", [] (auto& b) { b[18] = 2; }, 0, false },
        { "truncated data", [] (auto& b) { b.pop_back(); }, 0, false },
        { "truncated header", [] (auto& b) { b.resize (20); }, 0, false },
        { "frame count below the cue offset", [] (auto&) {}, 101, false },
        { "frame count equal to the cue offset", [] (auto&) {}, 100, true },
        { "negative cue offset", [] (auto&) {}, -1, false },
    };

    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes = QNDBWriter::makeHeader (1, 2, 100);
        const auto pcm = rampPcm16 (100);
        bytes.insert (bytes.end(), pcm.begin(), pcm.end());
        c.damage (bytes);
        auto file = writeFile (bytes);

        QNPackedWavFile reader;
        EXPECT_EQ (reader.checkHeader (file, 0, c.cueOffset), c.passes) << c.what;
        EXPECT_EQ (reader.valid, c.passes) << c.what;
        EXPECT_EQ (file->getIsOpen(), 0) << c.what;
        EXPECT_EQ (file->getUseCount(), 0) << c.what;

        // The check that does not wait for the disk judges alike once the header was read (where
        // the system can tell what it holds in memory).
        QNPackedWavFile inMemory;
        const auto check = inMemory.checkHeader (file, 0, c.cueOffset, false);
        if (check != QNPackedWavFile::HeaderCheck::notInMemory)
        {
            EXPECT_EQ (check == QNPackedWavFile::HeaderCheck::passed, c.passes) << c.what;
            EXPECT_EQ (inMemory.valid, c.passes) << c.what;
            EXPECT_EQ (inMemory.frames, reader.frames) << c.what;
        }
        EXPECT_FALSE (inMemory.valid && check != QNPackedWavFile::HeaderCheck::passed) << c.what;
        EXPECT_EQ (file->getIsOpen(), 0) << c.what;
    }

    // Offsets that put the header outside the file, and a file that cannot be opened.
    auto file = rampFile (100);
    for (int64_t offset : { (int64_t) -1, (int64_t) 1, (int64_t) 300, (int64_t) 1 << 62 })
    {
        QNPackedWavFile reader;
        EXPECT_FALSE (reader.checkHeader (file, offset, 0)) << offset;
    }
    QNPackedWavFile reader;
    EXPECT_FALSE (reader.checkHeader (std::make_shared<QNDBFile> ("db", "x", "/nonexistent/x.pack"), 0, 0));
}

TEST_F (PackedSampleFile, HeaderFieldsAndAZeroFrameSample)
{
    auto file = rampFile (100, 64);
    QNPackedWavFile reader;
    ASSERT_TRUE (reader.checkHeader (file, 64, 10));
    EXPECT_EQ (reader.channels, 1);
    EXPECT_EQ (reader.is16Bit, 1);
    EXPECT_EQ (reader.frames, 90u);
    EXPECT_EQ (reader.dataOffset, 32 + 10 * 2);
    EXPECT_EQ (reader.chunkFrames, QNPackedWavFile::workBufferBytes / 2);

    // The skipped frames are not part of the sample.
    file->openCounted();
    float out[3] = {};
    EXPECT_EQ (reader.readFrames (out, 0, 3, 0, 0, 0, false), 3u);
    EXPECT_FLOAT_EQ (out[0], rampValue (10));
    EXPECT_FLOAT_EQ (out[2], rampValue (12));

    // A sample of 0 frames: every read returns its position and writes nothing.
    QNPackedWavFile empty;
    ASSERT_TRUE (empty.checkHeader (file, 64, 100));
    EXPECT_EQ (empty.frames, 0u);
    out[0] = 7.0f;
    EXPECT_EQ (empty.readFrames (out, 0, 3, 0, 0, 0, false), 0u);
    EXPECT_EQ (out[0], 7.0f);
}

TEST_F (PackedSampleFile, ScalesSixteenAndTwentyFourBitAndInterleavesStereo)
{
    const uint8_t pcm16[] = { 0x00, 0x80, 0xff, 0x7f, 0x00, 0x00, 0x01, 0x00 };
    float out16[4];
    QNPackedWavFile::convert16 (pcm16, out16, 4);
    EXPECT_EQ (out16[0], -1.0f);
    EXPECT_EQ (out16[1], 32767.0f / 32768.0f);
    EXPECT_EQ (out16[2], 0.0f);
    EXPECT_EQ (out16[3], 1.0f / 32768.0f);

    const uint8_t pcm24[] = { 0xff, 0xff, 0x7f, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00 };
    float out24[3];
    QNPackedWavFile::convert24 (pcm24, out24, 3);
    EXPECT_EQ (out24[0], 8388607.0f * 256.0f * 4.656612873077393e-10f);
    EXPECT_LT (out24[0], 1.0f);
    EXPECT_EQ (out24[1], -1.0f);
    EXPECT_EQ (out24[2], 256.0f * 4.656612873077393e-10f);

    // A 24-bit stereo sample written by the database writer reads back interleaved.
    QNDBWriter writer ("db", TempRoot::get());
    ASSERT_TRUE (writer.addPackedFile ("s.pack"));
    const float audio[] = { 0.5f, -0.5f, 0.25f, -0.25f, 0.0f, 1.0f };
    const auto offset = writer.appendAudio ("s.pack", audio, 3, 2, 3);
    ASSERT_TRUE (writer.finish());

    auto file = std::make_shared<QNDBFile> ("db", "s.pack",
                                            TempRoot::get().getChildFile ("s.pack").getFullPathName().toStdString());
    QNPackedWavFile reader;
    ASSERT_TRUE (reader.checkHeader (file, offset, 0));
    EXPECT_EQ (reader.is16Bit, 0);
    EXPECT_EQ (reader.chunkFrames, QNPackedWavFile::workBufferBytes / 6);
    file->openCounted();
    float out[6] = {};
    EXPECT_EQ (reader.readFrames (out, 0, 3, 0, 0, 0, false), 3u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (out[i], audio[i], 1.0e-6f) << i;
    EXPECT_NEAR (out[5], 8388607.0f / 8388608.0f, 1.0e-6f);
}

TEST_F (PackedSampleFile, SixteenBitRunsScaleEveryValueAlike)
{
    // Runs long enough for the wide conversion and its remainder, from an odd address: each value
    // comes out as the one-at-a-time scaling gives it.
    const int16_t values[] = { -32768, 32767, 0, 1, -1, 12345, -12345, 256, -257, 255, 32000, -32000,
                               7, -7, 16384, -16384, 3, 30001, -29999, 2, -2 };
    constexpr int count = (int) std::size (values);
    uint8_t bytes[2 * count + 1];
    for (int i = 0; i < count; ++i)
    {
        bytes[1 + 2 * i] = (uint8_t) ((uint16_t) values[i] & 0xff);
        bytes[2 + 2 * i] = (uint8_t) ((uint16_t) values[i] >> 8);
    }
    for (const int n : { count, 16, 9, 8, 3 })
    {
        float out[count + 1];
        std::fill (std::begin (out), std::end (out), 9.0f);
        QNPackedWavFile::convert16 (bytes + 1, out, n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ (out[i], (float) values[i] * QNPackedWavFile::norm16_) << n << " " << i;
        EXPECT_EQ (out[n], 9.0f) << n;
    }
}

TEST_F (PackedSampleFile, ReadsStopAtTheEndAndInChunks)
{
    const int64_t frames = QNPackedWavFile::workBufferBytes / 2 + 1000; // more than one chunk
    auto reader = openRamp (frames);

    std::vector<float> out ((size_t) frames + 10, 9.0f);
    EXPECT_EQ (reader.readFrames (out.data(), 0, (uint64_t) frames + 10, 0, 0, 0, false), (uint64_t) frames);
    for (int64_t i : { (int64_t) 0, reader.chunkFrames - (int64_t) 1, (int64_t) reader.chunkFrames, frames - 1 })
        EXPECT_EQ (out[(size_t) i], rampValue (i)) << i;
    EXPECT_EQ (out[(size_t) frames], 9.0f);

    // A read at the end returns its position and leaves the output alone.
    float untouched = 5.0f;
    EXPECT_EQ (reader.readFrames (&untouched, (uint64_t) frames, 1, 2, 0, 100, true), (uint64_t) frames);
    EXPECT_EQ (untouched, 5.0f);
}

TEST_F (PackedSampleFile, LoopWrapCrossfadesIntoTheFramesBeforeTheLoopStart)
{
    auto reader = openRamp (20000);
    const int64_t ls = 2000, le = 10000, xf = QNPackedWavFile::crossfadeFrames;
    auto expectedAt = [&] (int64_t f) {
        if (f < le - xf || f >= le)
            return rampValue (f);
        return rampValue (f) * ((float) (le - f) / 441.0f) + rampValue (ls - xf + (f - (le - xf))) * ((float) (f - le + xf) / 441.0f);
    };

    // 512 frames from 100 before the loop end: 100 crossfaded frames, then the loop start on.
    std::vector<float> out (512 + 1, 9.0f);
    EXPECT_EQ (reader.readFrames (out.data(), (uint64_t) (le - 100), 512, 2, ls, le, false), (uint64_t) (ls + 412));
    for (int64_t k = 0; k < 100; ++k)
        EXPECT_FLOAT_EQ (out[(size_t) k], expectedAt (le - 100 + k)) << k;
    for (int64_t k = 100; k < 512; ++k)
        ASSERT_EQ (out[(size_t) k], rampValue (ls + k - 100)) << k;
    EXPECT_EQ (out[512], 9.0f);

    // Weights: the first crossfaded frame is its own, the last is 1/441 own and 440/441 source.
    std::vector<float> tail ((size_t) xf);
    EXPECT_EQ (reader.readFrames (tail.data(), (uint64_t) (le - xf), (uint64_t) xf, 1, ls, le, true), (uint64_t) ls);
    EXPECT_EQ (tail[0], rampValue (le - xf));
    EXPECT_FLOAT_EQ (tail[(size_t) xf - 1], rampValue (le - 1) * (1.0f / 441.0f) + rampValue (ls - 1) * (440.0f / 441.0f));

    // Loop mode 1 without the flag, and mode 0, read straight across the loop end.
    for (int mode : { 0, 1 })
    {
        std::fill (out.begin(), out.end(), 0.0f);
        EXPECT_EQ (reader.readFrames (out.data(), (uint64_t) (le - 100), 512, mode, ls, le, false), (uint64_t) (le + 412));
        EXPECT_EQ (out[0], rampValue (le - 100));
        EXPECT_EQ (out[511], rampValue (le + 411));
    }
}

TEST_F (PackedSampleFile, TheFramesAfterAReadComeAlongAsTheirOwnReadGivesThem)
{
    const int64_t frames = QNPackedWavFile::workBufferBytes / 2 + 1000;
    auto reader = openRamp (frames);
    const int64_t ls = 2000, le = 10000, xf = QNPackedWavFile::crossfadeFrames;
    struct Case
    {
        int64_t position, count;
        int mode;
        bool taken;
    };
    const Case cases[] = {
        { 0, 512, 0, true },                                    // plain
        { 100, reader.chunkFrames + 50, 0, true },              // over a chunk's end
        { 100, reader.chunkFrames - 2, 0, true },               // the two frames just fit the work buffer
        { 100, reader.chunkFrames - 1, 0, false },              // they do not fit it
        { frames - 514, 512, 0, true },                         // exactly two frames before the end
        { frames - 513, 512, 0, false },                        // one frame after the read
        { frames - 100, 512, 0, false },                        // the read reaches the end
        { le - xf - 514, 512, 2, true },                        // looping, before the crossfade
        { le - xf - 513, 512, 2, false },                       // the next frames would be crossfaded
        { le - 600, 512, 2, false },                            // the read itself crossfades
        { le - 100, 512, 2, false },                            // the read turns at the loop end
        { le - 100, 512, 1, false },                            // mode 1 loops with the flag
    };
    for (const auto& c : cases)
    {
        std::vector<float> plain ((size_t) c.count), fused ((size_t) c.count);
        const auto p = reader.readFrames (plain.data(), (uint64_t) c.position, (uint64_t) c.count, c.mode, ls, le, true);
        float following[2] = { 9.0f, 9.0f }, alone[2] = { 0.0f, 0.0f };
        bool read = true;
        uint64_t written = 0;
        EXPECT_EQ (reader.readFrames (fused.data(), (uint64_t) c.position, (uint64_t) c.count, c.mode, ls, le, true,
                                      &written, following, &read),
                   p)
            << c.position;
        EXPECT_EQ (plain, fused) << c.position;
        EXPECT_EQ (read, c.taken) << c.position;
        if (read)
        {
            reader.readFrames (alone, p, 2, c.mode, ls, le, true);
            EXPECT_EQ (following[0], alone[0]) << c.position;
            EXPECT_EQ (following[1], alone[1]) << c.position;
        }
        else
            EXPECT_EQ (following[0], 9.0f) << c.position;
    }
}

TEST_F (PackedSampleFile, HostileLoopsStayInsideTheOutputAndTheSample)
{
    auto reader = openRamp (5000);

    // A loop much shorter than the read wraps as often as needed and writes exactly count frames.
    std::vector<float> out (2000 + 1, 9.0f);
    const auto next = reader.readFrames (out.data(), 1000, 2000, 2, 1000, 1100, true);
    EXPECT_EQ (out[2000], 9.0f);
    EXPECT_GE (next, 1000u);
    EXPECT_LT (next, 1100u);
    EXPECT_EQ (out[100], out[0]); // every pass starts at the loop start

    // A wrapping read that starts past the loop end continues inside the loop.
    std::fill (out.begin(), out.end(), 9.0f);
    const auto inside = reader.readFrames (out.data(), 4000, 300, 2, 1000, 2000, true);
    EXPECT_GE (inside, 1000u);
    EXPECT_LT (inside, 2000u);
    EXPECT_EQ (out[300], 9.0f);

    // A loop that starts before a full crossfade fits crossfades from frame 0 only.
    std::vector<float> short1 (200);
    EXPECT_EQ (reader.readFrames (short1.data(), 400, 200, 2, 100, 500, true), 200u);
    for (int k = 0; k < 100; ++k)
    {
        const int64_t f = 400 + k;
        const float want = rampValue (f) * ((float) (500 - f) / 100.0f) + rampValue (f - 400) * ((float) (f - 400) / 100.0f);
        EXPECT_FLOAT_EQ (short1[(size_t) k], want) << k;
    }

    // A loop end past the sample wraps at the sample's end; empty or inverted loops do not wrap.
    EXPECT_EQ (reader.readFrames (out.data(), 4900, 300, 2, 100, 1 << 30, true), 300u);
    EXPECT_EQ (reader.readFrames (out.data(), 100, 300, 2, 800, 800, true), 400u);
    EXPECT_EQ (reader.readFrames (out.data(), 100, 300, 2, 900, 300, true), 400u);
}
} // namespace
