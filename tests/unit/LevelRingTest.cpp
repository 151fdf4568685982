/*
 * Checks the level history rings, which turn a stream of sample values into one decibel value per
 * interval. A QNWaveHistory keeps a running peak while it is fed, stores that peak on insert and
 * hands the values back oldest first, or a fixed value when it is empty. The cases go through the
 * empty, full and floor-level states, then the counting of samples across blocks, and last a
 * producer thread running against a consumer.
 */
#include <gtest/gtest.h>

#include "QNWaveHistory.h"

#include <cmath>
#include <thread>

TEST (LevelRings, EmptyRingsReturnTheirEmptyValues)
{
    QNWaveHistory reverb (44100.0f, -60.0f, 20.0f, -60.0f);
    QNGRHistory gr (44100.0f, 1.0f, 75.0f);
    QNWaveSend send;
    // The interval is the sample rate divided by the third constructor argument: 44100 / 20 =
    // 2205, and 44100 / 75 = 588 for the next ring.
    EXPECT_EQ (reverb.getSamplesPerValue(), 2205);
    EXPECT_EQ (gr.getSamplesPerValue(), 588);
    EXPECT_EQ (send.getSamplesPerValue(), 882);
    EXPECT_EQ (reverb.getValue(), -60.0f);
    EXPECT_EQ (gr.getValue(), 1.0f);
    std::pair<float, float> pair { 0.0f, 0.0f };
    send.getValue (pair);
    EXPECT_EQ (pair, std::make_pair (-200.0f, -200.0f));
    EXPECT_EQ (reverb.getSize(), 0);
}

TEST (LevelRings, AFullRingKeepsAccumulatingTheRunningPeak)
{
    QNWaveHistory ring (44100.0f, -70.0f, 75.0f, -70.0f);
    for (float v : { 0.5f, 0.25f, 0.125f })
    {
        ring.feed (v);
        ring.insert();
    }
    EXPECT_EQ (ring.getSize(), 3);
    ring.feed (1.0f);
    ring.insert(); // full: nothing stored, the peak stays
    EXPECT_EQ (ring.getSize(), 3);
    EXPECT_EQ (ring.getRunningPeak(), 1.0f);

    EXPECT_NEAR (ring.getValue(), -6.0206f, 1e-3f);
    ring.feed (0.1f);
    ring.insert(); // stores the peak over both intervals
    EXPECT_NEAR (ring.getValue(), -12.041f, 1e-3f);
    EXPECT_NEAR (ring.getValue(), -18.062f, 1e-3f);
    // The full ring refused the peak of 1.0, but that peak outlived the smaller 0.1 fed later, so
    // the slot freed by the first read holds 0 dB and not -20 dB.
    EXPECT_NEAR (ring.getValue(), 0.0f, 1e-6f);
    EXPECT_EQ (ring.getValue(), -70.0f);
}

TEST (LevelRings, StoredLevelsAreBoundedAtMinus100)
{
    QNWaveHistory delayRing (44100.0f, -200.0f, 50.0f, -200.0f);
    delayRing.feed (-0.5f); // negative samples never raise the peak
    delayRing.insert();
    // This ring's empty value is -200, so -100 can only come from a stored entry.
    EXPECT_EQ (delayRing.getValue(), -100.0f);

    QNWaveHistory reverbRing (44100.0f, -60.0f, 20.0f, -60.0f);
    reverbRing.feed (-1.0f);
    reverbRing.insert();
    EXPECT_NEAR (reverbRing.getValue(), -60.0f, 1e-4f);

    QNGRHistory gr (44100.0f, 1.0f, 75.0f);
    gr.feed (1.0e-7f);
    gr.insert();
    EXPECT_EQ (gr.getValue(), -100.0f);

    QNWaveSend send;
    send.feed (0.5f, 0.25f);
    send.feed (0.4f, 1.0f); // not a new maximum: the companion stays
    send.insert();
    std::pair<float, float> pair;
    send.getValue (pair);
    EXPECT_NEAR (pair.first, -6.0206f, 1e-3f);
    EXPECT_NEAR (pair.second, -12.041f, 1e-3f);
}

TEST (LevelRings, DuePositionsWithinBlocks)
{
    QNGRHistory ring (44100.0f, 1.0f, 75.0f);
    std::vector<int> due;
    ring.checkAndInsert (500, due);
    EXPECT_TRUE (due.empty());
    EXPECT_EQ (ring.getSampleCounter(), 500);
    ring.checkAndInsert (512, due);
    // 500 samples were already counted, so the 88th of this block completes 588: index 87, with
    // 512 - 88 = 424 carried over.
    EXPECT_EQ (due, (std::vector<int> { 87 }));
    EXPECT_EQ (ring.getSampleCounter(), 424);

    // A block of no samples still empties the list and leaves the count alone.
    ring.checkAndInsert (0, due);
    EXPECT_TRUE (due.empty());
    EXPECT_EQ (ring.getSampleCounter(), 424);

    ring.checkAndInsert (1500, due);
    EXPECT_EQ (due, (std::vector<int> { 163, 751, 1339 }));
    EXPECT_EQ (ring.getSampleCounter(), 1500 - 1339 - 1);

    QNWaveHistory direct (44100.0f, -70.0f, 50.0f, -70.0f);
    std::vector<int> dueSamples;
    for (int i = 0; i < 882 * 3; ++i)
        if (direct.countSample())
            dueSamples.push_back (i);
    EXPECT_EQ (dueSamples, (std::vector<int> { 881, 1763, 2645 })); // the 882nd sample, then every 882
}

TEST (LevelRings, ProducerAndConsumerThreadsSeeEveryValueInOrder)
{
    QNWaveHistory ring (44100.0f, -200.0f, 50.0f, -200.0f);
    constexpr int count = 20000;
    std::thread producer ([&] {
        int sent = 0;
        while (sent < count)
        {
            // An insert into a full ring would merge two peaks into one value and lose a step, so
            // the producer waits until one of the three slots is free.
            if (ring.getSize() < 3)
            {
                // Level values that decode to distinct dB steps.
                ring.feed (std::pow (10.0f, (-90.0f + (float) (sent % 90)) / 20.0f));
                ring.insert();
                ++sent;
            }
            else
                std::this_thread::yield();
        }
    });

    int received = 0;
    while (received < count)
    {
        // The size is checked first because reading an empty ring gives -200, which would be taken
        // for a value.
        if (ring.getSize() == 0)
        {
            std::this_thread::yield();
            continue;
        }
        const float v = ring.getValue();
        ASSERT_NEAR (v, -90.0f + (float) (received % 90), 1e-3f) << "value " << received;
        ++received;
    }
    producer.join();
    EXPECT_EQ (ring.getSize(), 0);
    ring.clear();
    EXPECT_EQ (ring.getValue(), -200.0f);
}
