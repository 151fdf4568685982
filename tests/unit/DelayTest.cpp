// The delay lines: lengths in quarter notes at the host tempo, repeats and
// their filtering, pan, the right channel's offset, and storage that grows
// off the audio thread while the echoes keep playing.

#include <gtest/gtest.h>

#include "QNDelayV1.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
/** The first sample index at which the signal's magnitude exceeds the threshold, or -1. */
int firstAbove (const std::vector<float>& x, float threshold, int from = 0)
{
    for (int i = from; i < (int) x.size(); ++i)
        if (std::abs (x[(size_t) i]) > threshold)
            return i;
    return -1;
}

/** The process's resident memory in bytes, counted page by page (pages that only
    map the shared zero page are not counted). */
long long residentBytes()
{
    std::ifstream in ("/proc/self/smaps_rollup");
    std::string key;
    long long kib = 0;
    while (in >> key)
        if (key == "Rss:" && in >> kib)
            return kib * 1024;
    return -1;
}

/** Runs an impulse through one line and returns n output samples of each channel. */
/** The delay at 44.1 kHz and 120 beats a minute, its first line on the grid's
    first note value at factor 1. */
void setUpFirstLineGrid (QNDelayV1& delay)
{
    delay.setSampleRate (44100.0);
    delay.setBPM (120.0, 4);
    delay.setNoteValue (0);
    delay.setTimeFactor (0, 1);
}

void impulseThrough (QNDelayCore& line, int n, std::vector<float>& left, std::vector<float>& right)
{
    left.assign ((size_t) n, 0.0f);
    right.assign ((size_t) n, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = l;
        line.process (&l, &r);
        left[(size_t) i] = l;
        right[(size_t) i] = r;
    }
}
} // namespace

TEST (Delay, LineLengthsCountQuarterNotesWhateverTheSignature)
{
    QNDelayCore line;
    for (double rate : { 44100.0, 48000.0 })
        for (double bpm : { 120.0, 97.3 })
            for (int denominator : { 4, 8 })
                for (int factor : { 1, 8 })
                    for (int note = 0; note < 18; ++note)
                    {
                        line.setSampleRate (rate);
                        line.setBPM (bpm, denominator);
                        line.setTimeFactor (factor);
                        line.setNoteValue (note);
                        const float seconds = (float) (factor * 4.0 * QNDelayCore::vecCoeffDelay_[note] * 60.0 / (int) bpm);
                        const int expected = (int) (seconds * (float) rate);
                        ASSERT_EQ (line.length, expected) << rate << " Hz, " << bpm << " BPM, 6/" << denominator
                                                          << ", factor " << factor << ", note " << note;
                        ASSERT_FALSE (line.needsStorage());
                    }
    // 120 BPM, a quarter note: half a second, in 4/4 and in 6/8 alike.
    line.setSampleRate (44100.0);
    line.setTimeFactor (1);
    line.setNoteValue (2);
    line.setBPM (120.0, 8);
    EXPECT_EQ (line.length, 22050);
    // Tempo limits.
    line.setBPM (300.7, 4);
    EXPECT_EQ (line.tempo, 300.0);
    line.setBPM (0.4, 4);
    EXPECT_EQ (line.tempo, 1.0);
}

TEST (Delay, ImpulseEchoesAtTheLengthAndRepeatsAreFilteredOnce)
{
    QNDelayCore line;
    line.setSampleRate (44100.0);
    line.setBPM (120.0, 4);
    line.setTimeFactor (1);
    line.setNoteValue (4); // a sixteenth: 5512 samples
    line.setFeedbackPercent (50.0f);
    const int L = line.length;

    std::vector<float> left, right;
    impulseThrough (line, 3 * L + 10, left, right);
    EXPECT_EQ (firstAbove (left, 1e-6f), L);
    EXPECT_FLOAT_EQ (left[(size_t) L], 1.0f);
    EXPECT_FLOAT_EQ (left[(size_t) (2 * L)], 0.5f);
    EXPECT_FLOAT_EQ (left[(size_t) (3 * L)], 0.25f);

    // With a low cut every repeat has the same (filtered once) shape, scaled by the feedback.
    QNDelayCore cut;
    cut.setSampleRate (44100.0);
    cut.setBPM (120.0, 4);
    cut.setTimeFactor (1);
    cut.setNoteValue (4);
    cut.setFeedbackPercent (50.0f);
    cut.lowCutFrequency = 800.0f;
    cut.initLowCutFilter();
    cut.lowCutOn = true;
    impulseThrough (cut, 3 * L, left, right);
    for (int k = 0; k < 200; ++k)
        ASSERT_NEAR (left[(size_t) (2 * L + k)], 0.5f * left[(size_t) (L + k)], 1e-4f) << k;
}

TEST (Delay, PanLawSilencesOneSide)
{
    QNDelayCore line;
    line.setTimeFactor (1);
    line.setNoteValue (5);
    std::vector<float> left, right;
    line.setPan (100.0f);
    impulseThrough (line, line.length + 1, left, right);
    EXPECT_EQ (left[(size_t) line.length], 0.0f);
    EXPECT_EQ (right[(size_t) line.length], 1.0f);
    line.setPan (50.0f);
    EXPECT_FLOAT_EQ (line.panLeft, 0.5f);
    line.setPan (-100.0f);
    EXPECT_EQ (line.panRight, 0.0f);
    EXPECT_EQ (line.panLeft, 1.0f);
}

TEST (Delay, TwoActiveLinesHearTheRightChannelSevenMillisecondsLater)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        QNDelayV1 delay;
        delay.setSampleRate (rate);
        delay.setBPM (120.0, 4);
        delay.setNoteValue (4);
        for (int n = 0; n < 2; ++n)
        {
            delay.setTimeFactor (n, 1);
            delay.lines[(size_t) n].activated = delay.lines[(size_t) n].enabled = true;
        }
        delay.applyPendingChanges();
        delay.updateInstanceNumber_();
        EXPECT_EQ (delay.getActiveCount(), 2);
        EXPECT_FLOAT_EQ (delay.gO, QNDelayV1::gainOf (-9.0f) * 0.5f);

        const int L = delay.lines[0].length, n = L + 400;
        std::vector<float> inL ((size_t) n, 0.0f), inR ((size_t) n, 0.0f), oL ((size_t) n), oR ((size_t) n), sL ((size_t) n), sR ((size_t) n);
        inL[0] = inR[0] = 1.0f;
        for (int start = 0; start < n; start += 512)
        {
            const int k = std::min (512, n - start);
            delay.processBlock (inL.data() + start, inR.data() + start, oL.data() + start, oR.data() + start,
                                sL.data() + start, sR.data() + start, k);
        }
        EXPECT_EQ (firstAbove (oL, 1e-6f), L);
        EXPECT_EQ (firstAbove (oR, 1e-6f), L + (rate == 44100.0 ? 308 : 336));
    }
}

TEST (Delay, SlowerTempoKeepsTheEchoesAndGrowsStorageOffTheAudioThread)
{
    QNDelayV1 delay;
    setUpFirstLineGrid (delay);
    delay.applyPendingChanges();
    auto& line = delay.lines[0];
    line.activated = line.enabled = true;
    line.setFeedbackPercent (90.0f);
    delay.updateInstanceNumber_();
    ASSERT_EQ (line.length, 88200);

    std::vector<float> inL (512, 0.0f), inR (512, 0.0f), oL (512), oR (512), sL (512), sR (512);
    inL[0] = inR[0] = 1.0f;
    delay.processBlock (inL.data(), inR.data(), oL.data(), oR.data(), sL.data(), sR.data(), 512);
    inL[0] = inR[0] = 0.0f;

    // A slower tempo within the storage keeps the impulse written before.
    delay.setBPM (100.0, 4);
    EXPECT_EQ (line.length, 105840);
    float energy = 0.0f;
    for (int block = 0; block < 210; ++block)
    {
        delay.processBlock (inL.data(), inR.data(), oL.data(), oR.data(), sL.data(), sR.data(), 512);
        for (float v : oL)
            energy += v * v;
    }
    EXPECT_GT (energy, 0.0f);

    // Beyond the storage, the line plays at its storage length until the storage has grown.
    const int stored = (int) line.left.size();
    delay.setBPM (30.0, 4);
    EXPECT_TRUE (delay.needsStorage());
    EXPECT_EQ (line.length, stored);
    // The worker makes it; the audio thread takes it at its next block.
    delay.growStorage();
    delay.applyPendingChanges();
    EXPECT_FALSE (delay.needsStorage());
    EXPECT_EQ (line.length, 352800);

    // A grid change starts the lines silent.
    delay.setNoteValue (3);
    energy = 0.0f;
    for (int block = 0; block < 200; ++block)
    {
        delay.processBlock (inL.data(), inR.data(), oL.data(), oR.data(), sL.data(), sR.data(), 512);
        for (float v : oL)
            energy += v * v;
    }
    EXPECT_EQ (energy, 0.0f);
}

TEST (Delay, EveryRestartAfterSoundIsSilentAndTheSameGridKeepsTheEchoes)
{
    QNDelayV1 delay;
    setUpFirstLineGrid (delay);
    auto& line = delay.lines[0];
    line.activated = line.enabled = true;
    line.setFeedbackPercent (90.0f);
    delay.updateInstanceNumber_();

    std::vector<float> inL (512, 0.0f), inR (512, 0.0f), oL (512), oR (512), sL (512), sR (512);
    auto energyAfter = [&] (const std::function<void()>& change)
    {
        inL[0] = inR[0] = 1.0f;
        delay.processBlock (inL.data(), inR.data(), oL.data(), oR.data(), sL.data(), sR.data(), 512);
        inL[0] = inR[0] = 0.0f;
        change();
        float energy = 0.0f;
        for (int block = 0; block < 200; ++block)
        {
            delay.processBlock (inL.data(), inR.data(), oL.data(), oR.data(), sL.data(), sR.data(), 512);
            for (float v : oL)
                energy += v * v;
        }
        return energy;
    };
    // Each case writes sound first, so no restart finds the line silent but the
    // second of two in a row (a document sets the note value, then the factors).
    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool silent;
    };
    const Case cases[] = {
        { "note value", [&] { delay.setNoteValue (1); }, true },
        { "time factor", [&] { delay.setTimeFactor (0, 2); }, true },
        { "note value, then factor", [&] { delay.setNoteValue (2); delay.setTimeFactor (0, 1); }, true },
        { "the same note value", [&] { delay.setNoteValue (2); }, false },
        { "switched on again", [&] { delay.clearLines(); }, true },
        { "a longer grid than the storage", [&] { delay.setNoteValue (0); delay.setTimeFactor (0, 8); }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const float energy = energyAfter (c.change);
        if (c.silent)
            EXPECT_EQ (energy, 0.0f);
        else
            EXPECT_GT (energy, 0.0f);
    }
}

// The display rings fed a block at a time hold what they hold when fed a
// sample at a time (values due inside a block, across blocks and at a
// block's last sample), whatever the block size.
TEST (Delay, HistoryFedByBlocksEqualsHistoryFedBySamples)
{
    constexpr int total = 20000;
    std::vector<std::vector<float>> signals (6, std::vector<float> (total));
    juce::Random random (7);
    for (auto& s : signals)
        for (auto& x : s)
            x = random.nextFloat() * 2.0f - 1.0f;
    for (const int blockSize : { 1, 7, 256, 882, 3000 })
    {
        QNDelayHistory bySample, byBlock;
        std::vector<std::pair<float, float>> expected, got;
        auto drain = [] (QNDelayHistory& h, std::vector<std::pair<float, float>>& into) {
            while (h.inputLeft.getSize() > 0)
            {
                std::pair<float, float> out;
                h.outputRight.getValue (out);
                into.push_back ({ h.inputLeft.getValue() + 10.0f * h.inputRight.getValue(), out.first + h.sendRight.getValue() });
            }
        };
        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            for (int i = start; i < start + n; ++i)
                bySample.updateHistoryStereo (signals[0][(size_t) i], signals[1][(size_t) i], signals[2][(size_t) i],
                                              signals[3][(size_t) i], signals[4][(size_t) i], signals[5][(size_t) i], 0.5f);
            byBlock.updateHistoryStereo (signals[0].data() + start, signals[1].data() + start, signals[2].data() + start,
                                         signals[3].data() + start, signals[4].data() + start, signals[5].data() + start, 0.5f, n);
            drain (bySample, expected);
            drain (byBlock, got);
        }
        EXPECT_GE (expected.size(), (size_t) 20) << blockSize;
        EXPECT_EQ (got, expected) << blockSize;
    }
}

TEST (Delay, StorageStaysOutOfMemoryUntilTheLinesSoundAndIsResidentFromThen)
{
    // Six stereo lines of 4 s at 48 kHz: 9.2 MB.
    const long long storage = 6 * 2 * 192000 * (long long) sizeof (float);
    const long long before = residentBytes();
    ASSERT_GT (before, 0);
    auto delay = std::make_unique<QNDelayV1>();
    delay->setSampleRate (48000.0);
    delay->setBPM (60.0, 4);
    delay->applyPendingChanges();
    auto& line = delay->lines[0];
    ASSERT_EQ (line.left.size(), (size_t) 192000);
    EXPECT_LT (residentBytes() - before, storage / 8);

    // No line active: nothing sounds and nothing is asked for.
    std::vector<float> inL (256, 0.0f), inR (256, 0.0f), oL (256), oR (256), sL (256), sR (256);
    delay->processBlock (inL.data(), inR.data(), oL.data(), oR.data(), sL.data(), sR.data(), 256);
    EXPECT_FALSE (delay->takeStorageRequest());

    // The first block that sounds asks the worker to make the storage resident.
    line.activated = line.enabled = true;
    delay->updateInstanceNumber_();
    inL[0] = inR[0] = 1.0f;
    delay->processBlock (inL.data(), inR.data(), oL.data(), oR.data(), sL.data(), sR.data(), 256);
    ASSERT_TRUE (delay->takeStorageRequest());
    const long long sounding = residentBytes();
    delay->growStorage();
    EXPECT_GE (residentBytes() - sounding, storage * 9 / 10);
    // The impulse written before is still there.
    EXPECT_EQ (line.left[0], 1.0f);

    // Storage made later (16 s of one line) is resident before the audio thread takes it.
    const long long grown = residentBytes();
    delay->setTimeFactor (0, 8);
    EXPECT_GE (residentBytes() - grown, 2 * 768000 * (long long) sizeof (float) * 9 / 10);
    delay->applyPendingChanges();
    EXPECT_EQ (line.left.size(), (size_t) 768000);
}

// Storage skips writing the zeros it knows a fresh mapping holds: whatever was written
// before (and left past the size by a shrink, or handed over by a move, a swap or an
// assign) still reads back as what the container says.
TEST (Delay, StorageReadsBackWhatWasStoredAcrossShrinkGrowMoveAndSwap)
{
    using Samples = QNDelayCore::Samples;
    constexpr size_t n = 1 << 16; // mapped, not taken from the heap

    auto expectRun = [] (const Samples& s, size_t from, size_t to, float value, const char* what)
    {
        ASSERT_GE (s.size(), to) << what;
        for (size_t i = from; i < to; ++i)
            ASSERT_EQ (s[i], value) << what << " at " << i;
    };

    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        { "assign, shrink, grow",
          [&]
          {
              Samples s;
              s.assign (n, 1.0f);
              s.resize (n / 2);
              s.resize (n);
              expectRun (s, 0, n / 2, 1.0f, "kept");
              expectRun (s, n / 2, n, 0.0f, "regrown");
          } },
        { "push into a reservation, pop, grow",
          [&]
          {
              Samples s;
              s.reserve (n);
              for (size_t i = 0; i < n / 4; ++i)
                  s.push_back (3.0f);
              s.clear();
              s.resize (n);
              expectRun (s, 0, n, 0.0f, "regrown");
          } },
        { "swap and move part-filled reservations",
          [&]
          {
              Samples a, b;
              a.reserve (n);
              b.reserve (n);
              a.resize (n / 2, 2.0f);
              b.resize (n / 4, 5.0f);
              b.clear();
              a.swap (b);
              a.resize (n);
              b.resize (n);
              expectRun (a, 0, n, 0.0f, "swapped in, cleared, regrown");
              expectRun (b, 0, n / 2, 2.0f, "swapped in");
              expectRun (b, n / 2, n, 0.0f, "swapped in, grown");

              Samples moved = std::move (b);
              moved.resize (n / 8);
              moved.resize (n);
              expectRun (moved, 0, n / 8, 2.0f, "moved");
              expectRun (moved, n / 8, n, 0.0f, "moved, shrunk, regrown");

              Samples copy = moved;
              copy.resize (2 * n, 0.0f);
              expectRun (copy, 0, n / 8, 2.0f, "copied");
              expectRun (copy, n / 8, 2 * n, 0.0f, "copied, grown");
          } },
        { "reservation replaced by an assign, then shrunk and grown",
          [&]
          {
              Samples s;
              s.reserve (n);
              s.resize (n / 2, 4.0f);
              s.assign (2 * n, 6.0f);
              s.resize (n);
              s.resize (2 * n);
              expectRun (s, 0, n, 6.0f, "assigned");
              expectRun (s, n, 2 * n, 0.0f, "regrown");
          } },
    };
    for (const auto& [name, run] : cases)
    {
        SCOPED_TRACE (name);
        run();
    }
}
