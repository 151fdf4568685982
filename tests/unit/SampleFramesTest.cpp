// A sample's view of its preloaded values: the form it was made with, and its count, survive
// being packed into two words.

#include "QNSampleFrames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST (SampleFrames, FormAndCountAsMade)
{
    const std::vector<int16_t> pcm { 0, 16384, -32768, 32767 };
    const std::vector<float> floats { 0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f };

    const auto a = QNSampleFrames::ofPcm16 (pcm.data(), pcm.size());
    EXPECT_EQ (a.pcm16(), pcm.data());
    EXPECT_EQ (a.data(), nullptr);
    const auto b = QNSampleFrames::ofFloats (floats.data(), floats.size());
    EXPECT_EQ (b.data(), floats.data());
    EXPECT_EQ (b.pcm16(), nullptr);
    EXPECT_EQ (a.size(), 4u);
    EXPECT_EQ (a, b); // the same values, read as floats
    float out[2] {};
    a.copyTo (1, 2, out);
    EXPECT_EQ (out[0], 0.5f);
    EXPECT_EQ (out[1], -1.0f);

    // No values: an empty view of neither form, whatever count was asked for.
    for (const auto& empty : { QNSampleFrames(), QNSampleFrames::ofPcm16 (nullptr, 8), QNSampleFrames::ofFloats (nullptr, 8) })
    {
        EXPECT_TRUE (empty.empty());
        EXPECT_EQ (empty.data(), nullptr);
        EXPECT_EQ (empty.pcm16(), nullptr);
    }

    // A whole sample held in memory may count more values than 32 bits hold (never read here).
    const size_t huge = ((size_t) 1 << 40) + 3;
    EXPECT_EQ (QNSampleFrames::ofPcm16 (pcm.data(), huge).size(), huge);
    EXPECT_EQ (QNSampleFrames::ofFloats (floats.data(), huge).size(), huge);
    EXPECT_NE (QNSampleFrames::ofPcm16 (pcm.data(), huge).pcm16(), nullptr);
}
