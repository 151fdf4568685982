// The cabinet's partitioned convolution against the response convolution set
// up as the cabinet ran it before (zero latency, stereo, untrimmed,
// normalised, 512-frame chunks): the same response, the same input, cut
// into calls of many lengths, with a change of response in the middle.

#include "CabinetBody.h"
#include "CabinetConvolver.h"
#include "CabinetPartitionedConvolver.h"
#include "ConvolutionProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
/** The response convolution the room and the reverb play through (itself
    held to JUCE's engine), set up as a cabinet block: a load is built at
    once and lands at the next call. */
struct ReferenceCabinet
{
    ConvolutionQueue queue;
    ConvolutionProcessor convolution { queue };

    ReferenceCabinet (double rate, int index)
    {
        const auto& e = CabinetBody::responseTable()[(size_t) index];
        convolution.responseData = e.data;
        convolution.responseSize = e.size;
        convolution.prepare ({ rate, 512, 2 });
    }
    void process (int n, float* const* io) { convolution.process (n, io); }
    void change (int index)
    {
        const auto& e = CabinetBody::responseTable()[(size_t) index];
        convolution.load (e.data, e.size);
        queue.runPending();
    }
};

std::vector<float> noise (int n, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<float> v ((size_t) n);
    for (auto& s : v)
        s = random.nextFloat() - 0.5f;
    return v;
}
} // namespace

TEST (CabinetConvolver, MatchesTheFormerEngineWithinMinus100dBInAnyChunking)
{
    struct Case
    {
        const char* what;
        double rate;
        int entry, changeTo;
        std::vector<int> calls; // lengths, repeated
    };
    const std::vector<Case> cases {
        { "host blocks of 256", 48000.0, 1, 29, { 256 } },
        { "the file's rate, blocks of 512", 44100.0, 0, 55, { 512 } },
        { "short calls (direct-form head)", 48000.0, 29, 3, { 1, 7, 32, 3 } },
        { "uneven calls across partitions", 48000.0, 55, 1, { 100, 37, 300, 1024, 5 } },
        { "a high rate, long calls", 96000.0, 12, 40, { 2000 } },
    };

    const int length = 24000, changeAt = 9000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ReferenceCabinet reference (c.rate, c.entry);
        const auto& table = CabinetBody::responseTable();
        ConvolutionQueue queue;
        CabinetConvolver cabinet (table.data(), CabinetBody::numResponses, queue);
        cabinet.load (c.entry);
        cabinet.prepare ({ c.rate, 512, 2 });

        auto left = noise (length, 1), right = noise (length, 2);
        auto expectedLeft = left, expectedRight = right;
        size_t call = 0;
        bool changed = false;
        for (int done = 0; done < length;)
        {
            if (! changed && done >= changeAt)
            {
                reference.change (c.changeTo);
                // The new response is prepared on the queue's thread; the switch waits for it.
                cabinet.load (c.changeTo);
                queue.runPending();
                changed = true;
            }
            const int n = std::min (c.calls[call++ % c.calls.size()], length - done);
            float* mine[2] = { left.data() + done, right.data() + done };
            float* theirs[2] = { expectedLeft.data() + done, expectedRight.data() + done };
            cabinet.process (n, mine);
            reference.process (n, theirs);
            done += n;
        }

        float peak = 0.0f, error = 0.0f;
        for (size_t i = 0; i < (size_t) length; ++i)
        {
            peak = std::max ({ peak, std::abs (expectedLeft[i]), std::abs (expectedRight[i]) });
            error = std::max ({ error, std::abs (left[i] - expectedLeft[i]), std::abs (right[i] - expectedRight[i]) });
        }
        ASSERT_GT (peak, 0.01f);
        EXPECT_LT (juce::Decibels::gainToDecibels (error / peak, -400.0f), -100.0f) << "error " << error;
    }
}

TEST (CabinetConvolver, MonoUsesTheFirstChannelAndResetClearsTheHistory)
{
    const auto& table = CabinetBody::responseTable();
    ConvolutionQueue queue;
    CabinetConvolver cabinet (table.data(), CabinetBody::numResponses, queue);
    cabinet.load (9);
    cabinet.prepare ({ 48000.0, 512, 2 });

    auto mono = noise (3000, 5);
    auto left = mono, right = noise (3000, 6);
    float* stereo[2] = { left.data(), right.data() };
    cabinet.process (3000, stereo);

    cabinet.reset();
    cabinet.process (3000, mono.data());
    for (size_t i = 0; i < mono.size(); ++i)
        ASSERT_NEAR (mono[i], left[i], 1.0e-6f) << i;
}

// A mono signal in both channels: through one response the second channel's
// output is the first one's, through a response per channel it takes the first
// one's input transforms. Every sample is still what each channel alone gives,
// with the channels the same throughout, parting, meeting later or parting for
// a moment, in whole and ragged calls.
TEST (CabinetConvolver, AStereoEngineEqualsEachChannelAloneWhetherTheChannelsAreTheSameOrNot)
{
    juce::AudioBuffer<float> stereoResponse (2, 1500), leftResponse (1, 1500), rightResponse (1, 1500);
    for (int c = 0; c < 2; ++c)
    {
        const auto h = noise (1500, 20 + c);
        for (int i = 0; i < 1500; ++i)
            stereoResponse.setSample (c, i, h[(size_t) i] * std::exp (-5.0f * (float) i / 1500.0f));
    }
    leftResponse.copyFrom (0, 0, stereoResponse, 0, 0, 1500);
    rightResponse.copyFrom (0, 0, stereoResponse, 1, 0, 1500);
    const int n = 12000;
    struct Apart { int from, to; };
    for (bool stereoCabinet : { false, true })
        for (Apart apart : { Apart { 0, 0 }, Apart { 4000, n }, Apart { 0, 5000 }, Apart { 3000, 3300 } })
            for (const std::vector<int>& blocks : { std::vector<int> { 256 }, std::vector<int> { 97, 256, 13, 512, 200 } })
                {
                    SCOPED_TRACE (testing::Message() << (stereoCabinet ? "stereo" : "mono") << " response, apart from "
                                                     << apart.from << " to " << apart.to << ", " << blocks.size()
                                                     << " call lengths");
                    using Engine = CabinetPartitionedConvolver;
                    const auto both = Engine::makeResponse (stereoCabinet ? stereoResponse : leftResponse);
                    const auto left = Engine::makeResponse (leftResponse);
                    const auto right = Engine::makeResponse (stereoCabinet ? rightResponse : leftResponse);
                    Engine stereo, leftAlone, rightAlone;
                    for (auto* e : { &stereo, &leftAlone, &rightAlone })
                        e->prepare (both.numPartitions);
                    auto l = noise (n, 3), r = l;
                    const auto other = noise (n, 4);
                    std::copy (other.begin() + apart.from, other.begin() + apart.to, r.begin() + apart.from);
                    auto lAlone = l, rAlone = r;
                    for (int start = 0, k = 0; start < n; ++k)
                    {
                        const int count = std::min (blocks[(size_t) k % blocks.size()], n - start);
                        float* io[2] = { l.data() + start, r.data() + start };
                        float* pl[1] = { lAlone.data() + start };
                        float* pr[1] = { rAlone.data() + start };
                        stereo.process (both, count, io, io, 2);
                        leftAlone.process (left, count, pl, pl, 1);
                        rightAlone.process (right, count, pr, pr, 1);
                        start += count;
                    }
                    for (int i = 0; i < n; ++i)
                    {
                        ASSERT_EQ (l[(size_t) i], lAlone[(size_t) i]) << "left, sample " << i;
                        ASSERT_EQ (r[(size_t) i], rAlone[(size_t) i]) << "right, sample " << i;
                    }
                }
}

// A bank prepares an entry when first asked for, yet sizes the engines for all
// of them from the files' headers: the partitions it gives must be those the
// prepared entries have, at the files' rate and resampled.
TEST (CabinetResponseBank, PreparesEntriesWhenAskedAndKnowsTheLongestBeforehand)
{
    const auto& table = CabinetBody::responseTable();
    for (double rate : { 44100.0, 48000.0, 96000.0, 22050.0 })
    {
        SCOPED_TRACE (rate);
        const auto bank = CabinetResponseBank::forRate (table.data(), CabinetBody::numResponses, rate);
        int longest = 1;
        for (int i = 0; i < bank->size(); ++i)
        {
            ASSERT_EQ (bank->find (i), nullptr) << "entry " << i << " prepared before it was asked for";
            const auto& entry = bank->prepareEntry (i);
            EXPECT_EQ (bank->find (i), &entry);
            const auto alone = CabinetResponseBank::prepare (table[(size_t) i].data, table[(size_t) i].size, rate);
            EXPECT_EQ (entry.numPartitions, alone.numPartitions) << "entry " << i;
            longest = std::max (longest, entry.numPartitions);
        }
        EXPECT_EQ (bank->maxPartitions(), longest);
    }
}
