// What the compressor's and the equaliser's display feeds hand to the pages,
// fed block by block in blocks of any size, against the same signals fed one
// sample at a time: the level and gain values, and the spectra built from the
// frames the collector cuts (a full ring drops the later frames, never a
// frame waiting to be read).

#include <gtest/gtest.h>

#include "BlockExtrema.h"
#include "QNCompV1.h"
#include "QNEQV1.h"
#include "QNSpectrum.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace
{
/** Block sizes that cut the 588- and 882-sample value periods everywhere. */
const std::vector<int> blockSizes { 1, 7, 64, 255, 256, 587, 588, 589, 512, 100, 33, 900 };

std::vector<float> noise (int n, unsigned seed, float low, float high)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> d (low, high);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = d (random);
    return x;
}

/** Every value ready in a ring, oldest first. */
std::vector<float> take (QNWaveSimple& ring)
{
    std::vector<float> values;
    while (ring.getSize() > 0)
        values.push_back (ring.getValue());
    return values;
}
} // namespace

TEST (DisplayFeeds, ExtremaOfRunsOfAnyLengthSkipNaNs)
{
    const auto a = noise (75, 1, -1.0f, 1.0f), b = noise (75, 2, 0.0f, 1.0f), c = noise (75, 3, -2.0f, 0.5f);
    for (int count : { 0, 1, 3, 7, 8, 9, 16, 17, 75 })
    {
        const float* runs[3] = { a.data(), b.data(), c.data() };
        float out[3];
        blockextrema::scan<2, 1> (runs, count, out);
        float expected[3] = { -INFINITY, -INFINITY, INFINITY };
        for (int i = 0; i < count; ++i)
        {
            expected[0] = std::max (expected[0], a[(size_t) i]);
            expected[1] = std::max (expected[1], b[(size_t) i]);
            expected[2] = std::min (expected[2], c[(size_t) i]);
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ (out[k], expected[k]) << "run " << k << ", " << count << " values";
    }

    auto withNaN = a;
    for (size_t i : { 0u, 5u, 8u, 74u })
        withNaN[i] = std::numeric_limits<float>::quiet_NaN();
    const float* runs[1] = { withNaN.data() };
    float largest;
    blockextrema::scan<1, 0> (runs, 75, &largest);
    float expected = -INFINITY;
    for (float v : withNaN)
        if (v > expected)
            expected = v;
    EXPECT_EQ (largest, expected);
}

TEST (DisplayFeeds, CompressorMetersTakeTheSameValuesInBlocksAsSampleBySample)
{
    constexpr int total = 20000;
    auto inL = noise (total, 4, -1.0f, 1.0f), inR = noise (total, 5, -0.8f, 0.8f);
    // A blown-up sample is passed over by the meters, whatever its place in
    // the scan, and never hides the peak before it (eight samples on: the
    // same lane of the same accumulator).
    for (size_t s : { 3u, 590u, 4097u })
        inL[s] = std::numeric_limits<float>::quiet_NaN();
    for (size_t s : { 1000u, 5000u, 9001u, 13002u, 17003u })
    {
        inL[s] = 1.5f;
        inL[s + 8] = std::numeric_limits<float>::quiet_NaN();
    }
    const auto applied = noise (total, 6, 0.0f, 1.5f);
    const auto gains = noise (total, 8, 0.05f, 1.0f);

    for (bool metersOn : { true, false })
    {
        CompHistory blocks (1024), samples (1024);
        blocks.historyEnabled = metersOn;
        QNWaveSimple* blockRings[5] = { &blocks.inputLeft, &blocks.inputRight, &blocks.outputLeft, &blocks.outputRight,
                                        &blocks.gainReduction };
        std::vector<float> got[5], want[5];
        std::vector<float> left (1024), right (1024);
        for (int start = 0, k = 0; start < total; ++k)
        {
            const int n = std::min (total - start, blockSizes[(size_t) k % blockSizes.size()]);
            for (int i = 0; i < n; ++i)
            {
                const auto s = (size_t) (start + i);
                left[(size_t) i] = inL[s];
                right[(size_t) i] = inR[s];
                blocks.applied[(size_t) i] = applied[s];
                blocks.gains[(size_t) i] = gains[s];
            }
            blocks.applyGains (left.data(), right.data(), n);
            for (int r = 0; r < 5; ++r)
                for (float v : take (*blockRings[r]))
                    got[r].push_back (v);

            // The plain per-sample way: the gain as the rack once applied it
            // (in double, rounded once), each sample fed, stored at the due ones.
            for (int i = 0; i < n; ++i)
            {
                const auto s = (size_t) (start + i);
                const float outL = (float) ((double) inL[s] * (double) applied[s]);
                const float outR = (float) ((double) inR[s] * (double) applied[s]);
                ASSERT_TRUE (left[(size_t) i] == outL || (std::isnan (outL) && std::isnan (left[(size_t) i]))) << "sample " << s;
                ASSERT_EQ (right[(size_t) i], outR) << "sample " << s;
                samples.inputLeft.feed (std::abs (inL[s]));
                samples.inputRight.feed (std::abs (inR[s]));
                samples.outputLeft.feed (outL);
                samples.outputRight.feed (outR);
                samples.gainReduction.feed (gains[s]);
                if (samples.inputLeft.countSample())
                {
                    QNWaveSimple* rings[5] = { &samples.inputLeft, &samples.inputRight, &samples.outputLeft, &samples.outputRight,
                                               &samples.gainReduction };
                    insertEach (samples.inputLeft, samples.inputRight, samples.outputLeft, samples.outputRight,
                                samples.gainReduction);
                    for (int r = 0; r < 5; ++r)
                        for (float v : take (*rings[r]))
                            want[r].push_back (v);
                }
            }
            start += n;
        }
        EXPECT_EQ (blocks.channelCount.load(), metersOn ? 2 : 1);
        for (int r = 0; r < 5; ++r)
        {
            EXPECT_EQ (got[r].size(), metersOn ? (size_t) (total / 588) : 0u) << "ring " << r;
            if (metersOn)
            {
                EXPECT_EQ (got[r], want[r]) << "ring " << r;
            }
        }
    }
}

TEST (DisplayFeeds, EqualiserLevelsTakeTheSameValuesInBlocksAsSampleBySample)
{
    // The levels are fed either from the finished output (gain 1) or as the
    // output gain is applied, where the samples must come out as a plain
    // multiplication leaves them.
    constexpr int total = 12000;
    auto left = noise (total, 9, -1.0f, 1.0f);
    const auto right = noise (total, 10, -0.3f, 0.9f);
    for (size_t i : { 0u, 881u, 882u, 7000u })
        left[i] = std::numeric_limits<float>::quiet_NaN();
    for (float gain : { 1.0f, 0.7f })
        for (int channels : { 1, 2 })
        {
            QNEQHistory history;
            history.spectrumEnabled = false;
            QNWaveHistory wantLeft (44100.0f, -70.0f, 50.0f, -70.0f), wantRight (44100.0f, -70.0f, 50.0f, -70.0f);
            std::vector<float> got[2], want[2];
            auto l = left, r = right;
            for (int start = 0, k = 0; start < total; ++k)
            {
                const int n = std::min (total - start, blockSizes[(size_t) k % blockSizes.size()]);
                float* io[2] = { l.data() + start, r.data() + start };
                const juce::dsp::AudioBlock<float> block (io, (size_t) channels, (size_t) n);
                if (gain == 1.0f)
                    history.updateHistory (block, false);
                else
                    history.scaleOutput (block, gain, true);
                for (float v : take (history.leftLevels))
                    got[0].push_back (v);
                for (float v : take (history.rightLevels))
                    got[1].push_back (v);
                for (int i = start; i < start + n; ++i)
                {
                    const float x = left[(size_t) i] * gain, y = channels == 2 ? right[(size_t) i] * gain : right[(size_t) i];
                    ASSERT_EQ (std::isnan (x) ? 1 : 0, std::isnan (l[(size_t) i]) ? 1 : 0);
                    if (! std::isnan (x))
                    {
                        ASSERT_EQ (l[(size_t) i], x) << i;
                    }
                    ASSERT_EQ (r[(size_t) i], y) << i;
                    wantLeft.feed (x);
                    wantRight.feed (y);
                    if (wantLeft.countSample())
                    {
                        wantLeft.insert();
                        want[0].push_back (wantLeft.getValue());
                        if (channels == 2)
                        {
                            wantRight.insert();
                            want[1].push_back (wantRight.getValue());
                        }
                    }
                }
                start += n;
            }
            EXPECT_EQ (got[0].size(), (size_t) (total / 882)) << channels;
            EXPECT_EQ (got[0], want[0]) << channels << " channels, gain " << gain;
            EXPECT_EQ (got[1], want[1]) << channels << " channels, gain " << gain;
        }
}

TEST (DisplayFeeds, EqualiserSoundsTheSameWithItsFeedsOnOrOff)
{
    // With the feeds on the output gain is applied by the metering pass.
    constexpr int total = 20000;
    const auto input = noise (total, 12, -0.8f, 0.8f);
    std::vector<float> outputs[2][2];
    for (bool on : { false, true })
    {
        QNEQV1 eq;
        eq.setParam (0, eqFrequency, 900.0f);
        eq.setParam (0, eqGain, 6.0f);
        eq.setParam (0, eqType, 2.0f);
        eq.init();
        eq.setMakeupDb (-4.5f);
        eq.isOn = true;
        eq.historyEnabled = on;
        auto& out = outputs[on ? 1 : 0];
        out[0] = input;
        out[1] = input;
        for (int start = 0, k = 0; start < total; ++k)
        {
            const int n = std::min ({ total - start, blockSizes[(size_t) k % blockSizes.size()], QNEQV1::maxBlock });
            float* io[2] = { out[0].data() + start, out[1].data() + start };
            juce::dsp::AudioBlock<float> block (io, 2, (size_t) n);
            eq.process (block);
            start += n;
        }
        EXPECT_EQ (eq.leftLevels.getSize() > 0, on);
    }
    EXPECT_NE (outputs[0][0], input);
    EXPECT_EQ (outputs[1][0], outputs[0][0]);
    EXPECT_EQ (outputs[1][1], outputs[0][1]);
}

namespace
{
// 44.1 kHz: frames of 2048 samples, one every 2940.
constexpr int spectrumHop = 2940;

/** Both sides' amplitudes of every spectrum ready, oldest first. */
std::vector<std::vector<float>> takeSpectra (QNEQHistory& history)
{
    std::vector<std::vector<float>> result;
    std::vector<EQHistoryData> in (501), out (501);
    while (history.getHistoryData (in, out))
    {
        std::vector<float> both;
        for (const auto* side : { &in, &out })
            for (const auto& point : *side)
                both.push_back (point.amplitude);
        result.push_back (both);
    }
    return result;
}

/** The spectra waiting on each side, in order, each side on its own: a
    reader running beside the audio thread may find one side's frame before
    the other side's is in. */
struct SpectraBySide
{
    std::vector<std::vector<float>> input, output;
};

void takeSpectraBySide (QNEQHistory& history, SpectraBySide& into)
{
    std::vector<EQHistoryData> in (501), out (501);
    for (;;)
    {
        for (auto* side : { &in, &out })
            for (auto& point : *side)
                point.amplitude = std::numeric_limits<float>::quiet_NaN();
        if (! history.getHistoryData (in, out))
            return;
        for (auto [side, list] : { std::pair { &in, &into.input }, std::pair { &out, &into.output } })
            if (! std::isnan ((*side)[0].amplitude))
            {
                std::vector<float> amplitudes;
                for (const auto& point : *side)
                    amplitudes.push_back (point.amplitude);
                list->push_back (std::move (amplitudes));
            }
    }
}
} // namespace

TEST (DisplayFeeds, SpectraAreTheSameInAnyBlocksAndAFullRingKeepsItsFrames)
{
    constexpr int hop = spectrumHop;
    const auto x = noise (hop * 20, 11, -0.5f, 0.5f);
    // analyseEvery: the analysis runs after every so many frames (0: only at the end).
    auto spectra = [&x] (const std::vector<int>& sizes, int frames, int analyseEvery) {
        QNEQHistory history;
        history.levelsEnabled = false;
        auto input = x;
        const int total = frames * hop;
        for (int start = 0, k = 0; start < total; ++k)
        {
            const int n = std::min (total - start, sizes[(size_t) k % sizes.size()]);
            float* io[1] = { input.data() + start };
            const juce::dsp::AudioBlock<float> block (io, 1, (size_t) n);
            history.updateHistory (block, true);
            history.updateHistory (block, false);
            start += n;
            if (analyseEvery > 0 && start / hop > (start - n) / hop && (start / hop) % analyseEvery == 0)
                history.analysePending();
        }
        history.analysePending();
        return takeSpectra (history);
    };

    const auto whole = spectra ({ hop }, 20, 1);
    ASSERT_EQ (whole.size(), 20u);
    const decltype (whole) firstSeven (whole.begin(), whole.begin() + 7);
    EXPECT_EQ (spectra (blockSizes, 7, 0), firstSeven) << "cut into blocks";
    // The slots come back in another order than they went out: the frames keep theirs.
    EXPECT_EQ (spectra (blockSizes, 20, 3), whole) << "analysed every third frame";
    EXPECT_EQ (spectra ({ 512 }, 20, 7), whole) << "analysed every seventh frame";
    // Eleven frames with nobody reading: the ring keeps seven (one slot stays
    // free), the first seven, and the four after them are dropped whole.
    EXPECT_EQ (spectra (blockSizes, 11, 0), firstSeven) << "full ring";
    EXPECT_EQ (spectra ({ 512 }, 11, 0), firstSeven) << "full ring, blocks of 512";
}

TEST (DisplayFeedsThreads, SpectrumFramesCrossFromTheAudioThreadWhole)
{
    // The audio thread feeds a frame and waits until the analysis has taken
    // it (so none is dropped); the analysis thread reads on its own: each
    // spectrum must be the one of a single-threaded run.
    constexpr int frames = 12;
    const auto x = noise (spectrumHop * frames, 13, -0.5f, 0.5f);
    SpectraBySide want;
    {
        QNEQHistory history;
        auto input = x;
        for (int f = 0; f < frames; ++f)
        {
            float* io[1] = { input.data() + f * spectrumHop };
            const juce::dsp::AudioBlock<float> block (io, 1, (size_t) spectrumHop);
            history.updateHistory (block, true);
            history.updateHistory (block, false);
            history.analysePending();
        }
        takeSpectraBySide (history, want);
    }
    ASSERT_EQ (want.input.size(), (size_t) frames);
    ASSERT_EQ (want.output.size(), (size_t) frames);

    QNEQHistory history;
    std::atomic<bool> fed { false };
    SpectraBySide got;
    std::thread analysis ([&] {
        for (;;)
        {
            const bool last = fed.load();
            history.analysePending();
            takeSpectraBySide (history, got);
            if (last)
                break;
            std::this_thread::yield();
        }
    });
    auto input = x;
    for (int start = 0, k = 0; start < spectrumHop * frames; ++k)
    {
        const int n = std::min (spectrumHop * frames - start, blockSizes[(size_t) k % blockSizes.size()]);
        float* io[2] = { input.data() + start, input.data() + start };
        const juce::dsp::AudioBlock<float> block (io, 2, (size_t) n);
        history.updateHistory (block, true);
        history.updateHistory (block, false);
        start += n;
        while (history.framesWaiting())
            std::this_thread::yield();
    }
    fed = true;
    analysis.join();
    EXPECT_EQ (got.input, want.input);
    EXPECT_EQ (got.output, want.output);
}
