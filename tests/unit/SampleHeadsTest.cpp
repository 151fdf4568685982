#include <gtest/gtest.h>

#include "EngineRig.h"
#include "QNSamplePool.h"
#include "unit/SampleDBFixture.h"

#include <array>
#include <cmath>

using namespace sampledb_test;

namespace
{
/** Interleaved audio with a few partials per channel, near full scale. */
std::vector<float> toneAudio (int64_t frames, int channels, double hz)
{
    std::vector<float> x ((size_t) (frames * channels));
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
        {
            const double w = 2.0 * 3.14159265358979323846 * hz * (c + 1) * (double) i / 44100.0;
            x[(size_t) (i * channels + c)] = (float) (0.6 * std::sin (w) + 0.3 * std::sin (3.0 * w + 0.5));
        }
    return x;
}

/** The heads and their tails as the packed-file reader converts them: the first head from the
    start position (looping), each further head right after it (not looping), each followed by
    its two tail frames; what a read leaves is 0. */
struct FloatHeads
{
    std::vector<std::vector<float>> heads;
    std::vector<std::array<float, 4>> tails;
};

FloatHeads readAsFloats (QNSample& s, int headFrames, int numHeads)
{
    FloatHeads out;
    auto& f = s.file;
    const auto& info = s.info;
    const auto values = (size_t) headFrames * (size_t) f.channels;
    s.openFileIfNeeded();
    uint64_t p = (uint64_t) info.startSamplePos;
    for (int k = 0; k < numHeads; ++k)
    {
        std::vector<float> head (values, 0.0f);
        uint64_t written = 0;
        const auto from = p;
        p = f.readFrames (head.data(), from, (uint64_t) headFrames, info.useLoop, info.loopStartPos, info.loopEndPos,
                          k == 0, &written);
        std::fill (head.begin() + (std::ptrdiff_t) (written * (uint64_t) f.channels), head.end(), 0.0f);
        std::array<float, 4> tail {};
        if (f.readFrames (tail.data(), p, 2, info.useLoop, info.loopStartPos, info.loopEndPos, k == 0) == p)
            tail.fill (0.0f);
        out.heads.push_back (std::move (head));
        out.tails.push_back (tail);
    }
    s.closeFileIfNeeded();
    return out;
}

/** Appends a tone of its own to the database's pack and lists it as the sample of note in group "Sus". */
QNDBWriter::Sample& addTone (TestDB& db, int note, int64_t frames, int channels, int bytes, double hz)
{
    db.cycle (note, 82, note, note);
    const auto audio = toneAudio (frames, channels, hz);
    QNDBWriter::Sample s;
    s.sampleID = note + 1;
    s.groupName = "Sus";
    s.rootNote = s.noteRangeLeft = s.noteRangeRight = note;
    s.cycleGroupID = note;
    s.compactFileName = db.packName();
    s.offset = db.writer.appendAudio (db.packName(), audio.data(), frames, channels, bytes);
    db.samples.push_back (s);
    return db.samples.back();
}

/** Every head and tail the sample holds equals what the reader gives for it. */
void expectHeadsAsRead (QNSample& s, int headFrames)
{
    const auto expected = readAsFloats (s, headFrames, s.info.numHeads);
    ASSERT_EQ (s.numCueHeads, s.info.numHeads - 1);
    for (int k = 0; k < s.info.numHeads; ++k)
    {
        const auto held = k == 0 ? s.data : s.cueHead (k);
        ASSERT_EQ (held.size(), expected.heads[(size_t) k].size());
        int mismatches = 0;
        for (size_t i = 0; i < held.size(); ++i)
            mismatches += held[i] != expected.heads[(size_t) k][i];
        EXPECT_EQ (mismatches, 0) << "head " << k;
        EXPECT_EQ (k == 0 ? s.headTail : s.cueTails[(size_t) k - 1], expected.tails[(size_t) k]) << "head " << k;
    }
}

TEST (SampleHeads, HeadsHoldTheFileValuesAndReadAsTheFloatReaderDoes)
{
    TempRoot::clear();
    constexpr int h = 1000;
    struct Case
    {
        const char* what;
        int channels, bytes;
        int64_t frames, start, cueStart;
        int useLoop;
        int64_t loopStart, loopEnd;
        bool pcm16;
        int numHeads;
    };
    const Case cases[] = {
        { "plain", 1, 2, 5000, 0, 0, 0, 0, 0, true, 1 },
        { "stereo with further heads", 2, 2, 5000, 0, 2500, 0, 0, 0, true, 3 },
        { "late start and further heads", 1, 2, 6000, 300, 3200, 0, 0, 0, true, 4 },
        { "loop crossfade inside the head", 1, 2, 5000, 0, 0, 2, 200, 1300, false, 1 },
        { "loop far behind the heads", 1, 2, 5000, 0, 0, 2, 4000, 4900, true, 1 },
        { "shorter than a head", 1, 2, 600, 0, 0, 0, 0, 0, true, 1 },
        { "24-bit", 1, 3, 5000, 0, 1500, 0, 0, 0, false, 2 },
    };

    const std::string name = "T_heads16";
    TestDB db (name);
    db.group (82, "Sus");
    int note = 40;
    for (const auto& c : cases)
    {
        auto& s = addTone (db, note, c.frames, c.channels, c.bytes, 110.0 + note);
        s.startSamplePos = c.start;
        s.cueStartPos = c.cueStart;
        s.useLoop = c.useLoop;
        s.loopStartPos = c.loopStart;
        s.loopEndPos = c.loopEnd;
        ++note;
    }
    const double memoryBefore = QNSamplePool::getMemoryUsage();
    QNSamplePool::LoadContext streaming;
    auto* pool = QNSamplePool::getInstance();
    ASSERT_EQ (pool->addDB (db.finish(), name, h, streaming), 0);

    double expectedBytes = 0.0;
    note = 40;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        int n = note++, layer = 0;
        auto* s = pool->getSample (name, "Sus", n, layer, 0);
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->data.pcm16() != nullptr, c.pcm16);
        ASSERT_EQ (s->info.numHeads, c.numHeads);
        expectedBytes += (double) c.numHeads * h * c.channels * (c.pcm16 ? 2 : 4);
        expectHeadsAsRead (*s, h);
    }
    EXPECT_NEAR ((QNSamplePool::getMemoryUsage() - memoryBefore) * 1048576.0, expectedBytes, 1.0);
    unloadAll (name);
    EXPECT_NEAR (QNSamplePool::getMemoryUsage(), memoryBefore, 1.0e-6);
}

TEST (SampleHeads, HeadsReadBySeveralThreadsAreEachSamplesOwn)
{
    // A database large enough for the load's helper threads, which take a few megabytes of the
    // packed file at a time: every head and tail still holds its own sample's values (16-bit and
    // converted ones, mono and stereo, further heads, a sample shorter than a head). A load
    // stopped while they read leaves nothing behind.
    TempRoot::clear();
    constexpr int h = 16384;
    struct Kind
    {
        int channels, bytes;
        int64_t frames, start, cueStart;
    };
    const Kind kinds[] = { { 1, 2, 3 * h, 0, 0 }, { 2, 2, 3 * h, 0, h + 100 }, { 1, 2, 4 * h, 300, 2 * h + 50 },
                           { 1, 3, 3 * h, 0, h + 20 }, { 1, 2, h / 2, 0, 0 } };
    constexpr int count = 120;
    const std::string name = "T_headsThreads";
    TestDB db (name);
    db.group (82, "Sus");
    for (int k = 0; k < count; ++k)
    {
        const auto& kind = kinds[k % 5];
        auto& s = addTone (db, k, kind.frames, kind.channels, kind.bytes, 50.0 + 7.0 * k);
        s.startSamplePos = kind.start;
        s.cueStartPos = kind.cueStart;
    }
    const auto config = db.finish();
    auto* pool = QNSamplePool::getInstance();
    const double memoryBefore = QNSamplePool::getMemoryUsage();
    const auto groupsBefore = pool->groups.size();

    // True once a sample is read (at the latest when the fill asks a last time).
    QNSamplePool::LoadContext stopped;
    stopped.cancelled = [memoryBefore] { return QNSamplePool::getMemoryUsage() > memoryBefore + 0.01; };
    const int stoppedCode = pool->addDB (config, name, h, stopped);
    if (stoppedCode == 0)
        unloadAll (name);
    ASSERT_EQ (stoppedCode, QNSamplePool::loadCancelled);
    EXPECT_EQ (pool->groups.size(), groupsBefore);
    EXPECT_NEAR (QNSamplePool::getMemoryUsage(), memoryBefore, 1.0e-6);

    QNSamplePool::LoadContext streaming;
    ASSERT_EQ (pool->addDB (config, name, h, streaming), 0);
    EXPECT_GT (QNSamplePool::getMemoryUsage() - memoryBefore, 8.0); // the size from which helpers read
    for (int k = 0; k < count; ++k)
    {
        int note = k, layer = 0;
        auto* s = pool->getSample (name, "Sus", note, layer, 0);
        ASSERT_NE (s, nullptr) << k;
        SCOPED_TRACE (k);
        expectHeadsAsRead (*s, h);
    }
    unloadAll (name);
    EXPECT_NEAR (QNSamplePool::getMemoryUsage(), memoryBefore, 1.0e-6);
}

/** The sine layout of the engine tests (group 82 "Sine" and the other strings' families), as 16-bit PCM. */
int loadSixteenBitTones (const std::string& name, bool streaming)
{
    const auto folder = TempRoot::get().getChildFile ("tones16");
    if (! QNDBWriter::configFile (folder, name).existsAsFile())
    {
        QNDBWriter writer (name, folder);
        const std::string pack = name + "_1.pack";
        writer.addPackedFile (pack);
        writer.addGroup ({ 82, "Sine", 0.001, 0.02, 0.0, 0.1 });
        for (int g = 81; g >= 77; --g)
            writer.addGroup ({ g, "Sine" + std::to_string (82 - g), 0.001, 0.02, 0.0, 0.1 });
        int id = 1;
        for (int note : { 45, 57, 69 })
        {
            const auto audio = toneAudio (3 * 44100, 1, 440.0 * std::pow (2.0, (note - 69) / 12.0));
            const auto offset = writer.appendAudio (pack, audio.data(), 3 * 44100, 1, 2);
            for (int g = 82; g >= 77; --g, ++id)
            {
                writer.addCycle ({ id, g, note, note, 1, 127, 0 });
                QNDBWriter::Sample s;
                s.sampleID = id;
                s.groupName = g == 82 ? std::string ("Sine") : "Sine" + std::to_string (82 - g);
                s.rootNote = s.noteRangeLeft = s.noteRangeRight = note;
                s.cycleGroupID = id;
                s.compactFileName = pack;
                s.offset = offset;
                writer.addSample (s);
            }
        }
        writer.finish();
    }
    QNSamplePool::LoadContext context;
    context.streaming = streaming;
    context.instDir = folder.getFullPathName();
    return QNSamplePool::getInstance()->addDB (QNDBWriter::configFile (folder, name).getFullPathName(), name, 4096,
                                               context);
}

TEST (SampleHeads, SixteenBitHeadsStreamAsWholeSamplesPlayFromMemory)
{
    TempRoot::clear();
    ASSERT_EQ (loadSixteenBitTones ("T_tones16", true), 0);
    ASSERT_EQ (loadSixteenBitTones ("T_tones16Mem", false), 0);
    int note = 45, layer = 0;
    auto* take = QNSamplePool::getInstance()->getSample ("T_tones16", "Sine", note, layer, 0);
    ASSERT_NE (take, nullptr);
    EXPECT_NE (take->data.pcm16(), nullptr);

    // Whole and fractional positions, and steps fast enough that a run reads past one head window.
    struct Case { float rate, speed; };
    for (const auto& c : { Case { 44100.0f, 1.0f }, Case { 48000.0f, 1.0123f }, Case { 44100.0f, 2.7f },
                           Case { 48000.0f, 5.3f } })
    {
        EngineRig disk (true, 256, 8, c.rate), memory (false, 256, 8, c.rate);
        disk.inst.dbName = "T_tones16";
        memory.inst.dbName = "T_tones16Mem";
        for (auto* rig : { &disk, &memory })
        {
            rig->inst.octaveRatio = c.speed;
            rig->noteOn (69, 90);
            rig->noteOn (45, 127, 37);
            rig->noteOn (57, 60, 300);
        }
        // Within the samples: the last frames of a sample take different ends in the two voices.
        const auto a = disk.render (20000, 333);
        const auto b = memory.render (20000, 333);
        ASSERT_EQ (a.size(), b.size());
        EXPECT_EQ (firstDifference (a, b), -1) << "rate " << c.rate << " speed " << c.speed;
        EXPECT_GT (peakOf (a, 0, 4000), 0.1f);
    }
    for (auto name : { "T_tones16", "T_tones16Mem" })
        unloadAll (name);
}

TEST (SampleHeads, MemoryVoicesReadASixteenBitHeadInRunsAsFrameByFrame)
{
    // Memory voices over the streamed database read its 16-bit heads in place. At 48 kHz every
    // position is fractional; runs of 1 to 7 frames and longer ones meet every tail of the four-frame
    // fetch; the reference renders one frame per call (each voice frame by frame).
    TempRoot::clear();
    ASSERT_EQ (loadSixteenBitTones ("T_tones16", true), 0);
    EngineRig runs (false, 256, 4, 48000.0f), frames (false, 256, 4, 48000.0f);
    for (auto* rig : { &runs, &frames })
    {
        rig->inst.dbName = "T_tones16";
        rig->inst.octaveRatio = 1.0123f;
        rig->noteOn (69, 100, 0);
        rig->noteOn (45, 80, 0);
    }
    const int length = 5000;
    std::vector<float> a;
    for (int block = 1; (int) a.size() < length; block = block % 8 + 1)
    {
        const auto part = runs.render (std::min (block == 8 ? 331 : block, length - (int) a.size()));
        a.insert (a.end(), part.begin(), part.end());
    }
    const auto b = frames.render (length, 1);
    ASSERT_EQ (a.size(), b.size());
    EXPECT_EQ (firstDifference (a, b), -1);
    EXPECT_GT (peakOf (a, 0, a.size()), 0.1f);
    unloadAll ("T_tones16");
}
} // namespace
