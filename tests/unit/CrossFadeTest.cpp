/*
 * Checks the lookup tables behind the crossfade, fade-in and fade-out, and the way a running fade
 * walks through them. A fade's length is its time multiplied by the sample rate; start sets it
 * running, process mixes in place and advances the position, and isRunning turns false once the
 * end is passed. Table addresses are compared as well as values, because fades of equal kind and
 * length are expected to share storage.
 */
#include <gtest/gtest.h>

#include "QNCrossFade.h"
#include "QNOneWayFade.h"

#include <cmath>

TEST (CrossFade, TablesRunFromSilenceToUnity)
{
    QNCrossFade linear (0.1f, Linear);
    ASSERT_EQ (linear.length, 4410);
    EXPECT_EQ (linear.fadeIn.front(), 0.0f);
    EXPECT_EQ (linear.fadeIn.back(), 1.0f);
    EXPECT_EQ (linear.fadeOut.front(), 1.0f);
    EXPECT_EQ (linear.fadeOut.back(), 0.0f);
    // The ramp is divided by length - 1, here 4409, so that the last entry is exactly 1.
    EXPECT_FLOAT_EQ (linear.fadeIn[2205], 2205.0f / 4409.0f);

    QNCrossFade decibel (0.1f, Decibel);
    // The decibel ramp starts at 1e-9, which is -180 dB, rather than at a true zero; this is why
    // its middle lies at -90 dB.
    EXPECT_NEAR (decibel.fadeIn.front(), 1.0e-9f, 1.0e-12f);
    EXPECT_NEAR (decibel.fadeIn.back(), 1.0f, 1.0e-3f);
    EXPECT_EQ (decibel.fadeOut.front(), 1.0f);
    EXPECT_NEAR (decibel.fadeOut.back(), 1.0e-9f, 1.0e-10f);
    // Halfway in level is -90 dB.
    EXPECT_NEAR (20.0f * std::log10 (decibel.fadeIn[2204]), -90.0f, 0.1f);

    // A value outside the enum builds no table at all.
    QNCrossFade none (0.1f, (FadeType) 7);
    EXPECT_TRUE (none.fadeIn.empty());
}

TEST (CrossFade, FadeOf4410SamplesEndsAfter45BlocksOf100)
{
    QNCrossFade fade (0.1f, Linear);
    fade.start();
    std::vector<float> oldL (100), oldR (100), newL (100, 2.0f), newR (100, -2.0f);
    const float* in[2] = { newL.data(), newR.data() };
    float* out[2] = { oldL.data(), oldR.data() };

    int blocks = 0;
    int sample = 0;
    while (fade.isRunning())
    {
        // process writes its mix over the old signal, so these buffers must be refilled with 1.0
        // before each block for the expected sum to hold.
        std::fill (oldL.begin(), oldL.end(), 1.0f);
        std::fill (oldR.begin(), oldR.end(), 1.0f);
        fade.process (100, in, out);
        for (int i = 0; i < 100; ++i, ++sample)
        {
            if (sample < 4410)
                ASSERT_FLOAT_EQ (oldL[(size_t) i], 2.0f * fade.fadeIn[(size_t) sample] + fade.fadeOut[(size_t) sample]);
            else
                ASSERT_EQ (oldL[(size_t) i], 2.0f) << "past the table the new signal is exact";
        }
        ++blocks;
        ASSERT_LT (blocks, 100);
    }
    // 4410 samples fill 44 blocks and 10 samples of the next one; the remaining 90 samples of
    // block 45 are the new signal alone.
    EXPECT_EQ (blocks, 45);
    EXPECT_EQ (oldR[10], -2.0f);
}

TEST (CrossFade, TooShortFadesAreClampedNotThrown)
{
    // At 10 Hz the fade would last one sample, and the other rates give no usable length. Two
    // samples is the least that holds both a silent and a full end.
    for (float rate : { 10.0f, 0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        QNCrossFade fade (0.1f, Linear);
        EXPECT_NO_THROW (fade.setSampleRate (rate));
        EXPECT_EQ (fade.length, 2);
        EXPECT_EQ (std::vector<float> (fade.fadeIn.data(), fade.fadeIn.data() + fade.fadeIn.size()),
                   (std::vector<float> { 0.0f, 1.0f }));
    }

    QNFadeOut out (0.1f, Decibel);
    EXPECT_NO_THROW (out.setSampleRate (5.0f));
    EXPECT_EQ (out.table.size(), 2u);
}

TEST (CrossFade, RateChangeRebuildsAndARunningFadeBeyondTheNewEndStops)
{
    QNCrossFade fade (0.1f, Linear);
    fade.setSampleRate (96000.0f);
    EXPECT_EQ (fade.length, 9600);
    // Stands for a fade in progress: 9000 is within the 9600 samples at 96 kHz but past the 4410
    // at 44.1 kHz. The rate change leaves the position alone, and the next process call ends the
    // fade with the new signal.
    fade.position = 9000;
    fade.setSampleRate (44100.0f);
    EXPECT_EQ (fade.length, 4410);
    EXPECT_EQ (fade.position.load(), 9000); // the position is the owner's

    std::vector<float> o (64, 1.0f), n (64, 3.0f);
    const float* in[2] = { n.data(), n.data() };
    float* out[2] = { o.data(), o.data() };
    fade.process (64, in, out);
    EXPECT_FALSE (fade.isRunning());
    EXPECT_EQ (o[0], 3.0f);

    fade.setTime (0.4f);
    EXPECT_EQ (fade.length, 17640);
    EXPECT_EQ (fade.fadeIn.size(), 17640u);
}

TEST (CrossFade, FadeOutClearsWhatFollowsItsEnd)
{
    QNFadeOut fade (0.1f, Linear);
    fade.setSampleRate (30.0f); // 3 samples
    ASSERT_EQ (fade.length, 3);
    fade.start();
    std::vector<float> l (5, 1.0f), r (5, 1.0f);
    float* ch[2] = { l.data(), r.data() };
    juce::dsp::AudioBlock<float> block (ch, 2, 5);
    fade.processStereo (block, 5);
    EXPECT_EQ (l, (std::vector<float> { 1.0f, 0.5f, 0.0f, 0.0f, 0.0f }));
    EXPECT_EQ (r, l);
    EXPECT_FALSE (fade.isRunning());
}

TEST (CrossFade, FadesOfOneKindAndLengthShareTheirTables)
{
    QNCrossFade a (0.1f, Decibel), b (0.1f, Decibel), linear (0.1f, Linear);
    QNFadeIn in (0.1f, Decibel);
    QNFadeOut out (0.1f, Decibel);
    for (auto* fade : { &a, &b })
        fade->setSampleRate (48000.0f);
    in.setSampleRate (48000.0f);
    out.setSampleRate (48000.0f);
    EXPECT_EQ (a.fadeIn.data(), b.fadeIn.data());
    EXPECT_EQ (a.fadeIn.data(), in.table.data());
    EXPECT_EQ (a.fadeOut.data(), out.table.data());
    EXPECT_NE (a.fadeIn.data(), a.fadeOut.data());
    EXPECT_NE (a.fadeIn.data(), linear.fadeIn.data());

    // Another rate gives that fade its own table; the others keep theirs.
    b.setSampleRate (44100.0f);
    EXPECT_NE (a.fadeIn.data(), b.fadeIn.data());
    EXPECT_EQ (a.fadeIn.size(), 4800u);
    EXPECT_EQ (b.fadeIn.size(), 4410u);

    // A table made again after every holder let it go has the same values.
    const std::vector<float> before (linear.fadeOut.data(), linear.fadeOut.data() + linear.fadeOut.size());
    {
        // This second holder moves to 96 kHz together with linear, so the 44.1 kHz table loses its
        // last user and has to be computed again below. The copy in before was taken by value for
        // that comparison.
        QNCrossFade other (0.1f, Linear);
        linear.setSampleRate (96000.0f);
        other.setSampleRate (96000.0f);
    }
    linear.setSampleRate (44100.0f);
    EXPECT_EQ (std::vector<float> (linear.fadeOut.data(), linear.fadeOut.data() + linear.fadeOut.size()), before);
}
