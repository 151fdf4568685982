// The cabinet's partitioned convolution against the response convolution set
// up as the cabinet ran it before (zero latency, stereo, untrimmed,
// normalised, 512-frame chunks): the same response, the same input, cut
// into calls of many lengths, with a change of response in the middle.

#include "CabinetBody.h"
#include "CabinetConvolver.h"
#include "ConvolutionProcessor.h"

#include <gtest/gtest.h>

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
        CabinetConvolver cabinet (table.data(), CabinetBody::numResponses);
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
                cabinet.load (c.changeTo);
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
    CabinetConvolver cabinet (table.data(), CabinetBody::numResponses);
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
