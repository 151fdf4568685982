/*
 * Exercises the mono and stereo delay lines through their lengths, storage and output. A change of
 * time, rate or sample count alters the logical length alone; resize must follow before the
 * storage fits it, so the tests read getLength, needsResize and getActualSize around that call.
 * The sample vectors are also read directly, to show what a resize keeps.
 */
#include <gtest/gtest.h>

#include "QNBuffer.h"

TEST (CircularBuffer, LengthsFromTimesSamplesAndRates)
{
    CircularBufferMono line (44100.0f, 0.001f);
    EXPECT_EQ (line.getLength(), 44);
    EXPECT_EQ (line.getActualSize(), 44);
    EXPECT_FALSE (line.needsResize());

    line.changeSampleRate (48000.0f);
    EXPECT_EQ (line.getLength(), 48);
    EXPECT_TRUE (line.needsResize());

    line.changeDelayTime (0.0f);
    // A zero time still gives one sample, while a count of zero gives a length of 0, at which the
    // line passes its input through.
    EXPECT_EQ (line.getLength(), 1);
    line.changeDelaySamples (0);
    EXPECT_EQ (line.getLength(), 0);
    line.resize();
    EXPECT_EQ (line.getActualSize(), 44);
    EXPECT_FALSE (line.needsResize());
    EXPECT_EQ (line.processSample (0.5f), 0.5f); // not usable: passes through

    line.changeDelaySamples (-5);
    EXPECT_EQ (line.getLength(), 0);
    line.changeDelayTime (1.0e12f);
    EXPECT_EQ (line.getLength(), CircularBuffer::maximumLength);

    // 44100 times 0.007 is 308.7, so 308 shows that the product is truncated, not rounded; the
    // 44.1 above could not tell the two apart.
    CircularBufferStereo offset (44100.0f, 0.007f);
    EXPECT_EQ (offset.getLength(), 308);
}

TEST (CircularBuffer, DelaysByTheLengthAndKeepsStorageAcrossResizes)
{
    CircularBufferMono line (44100.0f, 0.001f);
    for (int i = 0; i < 44; ++i)
        EXPECT_EQ (line.processSample ((float) (i + 1)), 0.0f);
    // The write index has wrapped to slot 0: the 1.0 stored there is read first, then overwritten
    // by 100, which is why samples[0] holds 100 below.
    EXPECT_EQ (line.processSample (100.0f), 1.0f); // exactly 44 samples later

    line.changeDelaySamples (100);
    line.resize();
    EXPECT_EQ (line.getActualSize(), 100);
    EXPECT_EQ (line.getWriteIndex(), 0);
    EXPECT_EQ (line.samples[0], 100.0f); // the first 44 kept
    EXPECT_EQ (line.samples[43], 44.0f);
    EXPECT_EQ (line.samples[44], 0.0f);  // 56 zeros appended

    line.changeDelaySamples (10);
    line.resize();
    EXPECT_EQ (line.getActualSize(), 100); // shortening keeps the size
    for (int i = 0; i < 10; ++i)
        line.processSample (-1.0f);
    EXPECT_EQ (line.getWriteIndex(), 0); // wraps at the new length
    EXPECT_EQ (line.processSample (0.0f), -1.0f);

    line.reset();
    EXPECT_EQ (line.processSample (0.0f), 0.0f);
}

TEST (CircularBuffer, StereoRightChannelFollowsTheLengthAndReservationsAvoidGrowth)
{
    CircularBufferStereo line (44100.0f, 0.001f);
    line.reserveSamples (1000);
    // A vector that outgrows its capacity moves its data, so an unchanged pointer proves that no
    // allocation took place.
    const auto* leftData = line.left.data();
    line.changeDelaySamples (900);
    line.resize();
    EXPECT_EQ (line.left.data(), leftData); // grew inside the reservation
    EXPECT_EQ (line.right.size(), 900u);
    line.changeDelaySamples (20);
    line.resize();
    EXPECT_EQ (line.left.size(), 900u);
    EXPECT_EQ (line.right.size(), 20u);

    line.changeDelaySamples (5000); // beyond the reservation: held at it
    line.resize();
    EXPECT_EQ (line.getLength(), 1000);
    EXPECT_EQ (line.left.data(), leftData);

    float l = 1.0f, r = 2.0f;
    line.processSample (l, r);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
}
