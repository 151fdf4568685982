// The amplifier stage's mixer channels: meters, on/off fades, the direct
// delay, phase invert, pan and the microphone's response gain.

#include "QNDI.h"
#include "QNMicCab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** Runs a channel over n samples of a constant input (or a sine of that
    amplitude at hz), chunk by chunk, and returns what it adds. */
std::vector<float> runChannel (MixableChannel& ch, int n, float input, std::vector<float>* right = nullptr, float hz = 0.0f)
{
    std::vector<float> outL ((size_t) n, 0.0f), outR ((size_t) n, 0.0f);
    std::vector<float> in ((size_t) MixableChannel::bufferSize, input);
    for (int done = 0; done < n; done += MixableChannel::bufferSize)
    {
        const int k = std::min (MixableChannel::bufferSize, n - done);
        if (hz > 0.0f)
            for (int i = 0; i < k; ++i)
                in[(size_t) i] = input * std::sin (2.0f * juce::MathConstants<float>::pi * hz * (float) (done + i) / 44100.0f);
        const float* inputs[2] = { in.data(), in.data() };
        float* outs[2] = { outL.data() + done, outR.data() + done };
        ch.preprocess (k, inputs);
        ch.process (k, outs);
    }
    if (right != nullptr)
        *right = outR;
    return outL;
}
} // namespace

TEST (AmpHistory, MeterPublishesPeaksPerWindow)
{
    AmpHistory h;
    std::vector<float> half (883, 0.5f), silence (883, 0.0f);

    h.feed (AmpHistory::outputLeft, half.data(), 882);
    EXPECT_FLOAT_EQ (h.getLevelDb (AmpHistory::outputLeft), -70.0f) << "a window spans 883 samples";
    h.feed (AmpHistory::outputLeft, half.data(), 1);
    EXPECT_NEAR (h.getLevelDb (AmpHistory::outputLeft), -6.0206f, 1.0e-4f);

    h.feed (AmpHistory::outputLeft, silence.data(), 883);
    EXPECT_NEAR (h.getLevelDb (AmpHistory::outputLeft), -70.0f, 1.0e-4f) << "silence shows the floor, never -100";
    EXPECT_FLOAT_EQ (h.getLevelDb (AmpHistory::outputRight), -70.0f) << "slots are independent";
}

TEST (AmpHistory, PagesStartAndStopTheMetersAndTheAudioThreadRestartsItsOwnPeaks)
{
    AmpHistory h;
    std::vector<float> loud (883, 0.5f), quiet (883, 0.01f);

    // A window half filled with loud samples when the page stops the meters.
    h.startMetering();
    ASSERT_TRUE (h.meteringThisBlock());
    h.feed (AmpHistory::outputLeft, loud.data(), 500);
    h.stopMetering();
    EXPECT_FALSE (h.meteringThisBlock());
    EXPECT_EQ (h.getLevelDb (AmpHistory::outputLeft), AmpHistory::floorDb);

    // A block that was already metering publishes after the stop: the next
    // block puts the floor back.
    h.levelDb[AmpHistory::outputLeft].store (-6.0f);
    EXPECT_FALSE (h.meteringThisBlock());
    EXPECT_EQ (h.getLevelDb (AmpHistory::outputLeft), AmpHistory::floorDb);

    // Metering again: the half window and its loud peak are gone, a whole
    // new window of quiet samples publishes the quiet level.
    h.startMetering();
    ASSERT_TRUE (h.meteringThisBlock());
    h.feed (AmpHistory::outputLeft, quiet.data(), 882);
    EXPECT_EQ (h.getLevelDb (AmpHistory::outputLeft), AmpHistory::floorDb) << "no window completed yet";
    h.feed (AmpHistory::outputLeft, quiet.data(), 1);
    EXPECT_NEAR (h.getLevelDb (AmpHistory::outputLeft), -40.0f, 1.0e-3f);
}

TEST (AmpHistory, APageTakesTheLoudestLevelSinceItsLastTake)
{
    AmpHistory h;
    std::vector<float> loud (883, 0.5f), quiet (883, 0.01f);
    EXPECT_EQ (h.takeLoudestDb (AmpHistory::inputLeft), AmpHistory::floorDb) << "nothing published yet";
    h.feed (AmpHistory::inputLeft, loud.data(), 883);
    h.feed (AmpHistory::inputLeft, quiet.data(), 883);
    EXPECT_NEAR (h.takeLoudestDb (AmpHistory::inputLeft), -6.0206f, 1.0e-3f) << "the loud window, not the last";
    EXPECT_NEAR (h.takeLoudestDb (AmpHistory::inputLeft), -40.0f, 1.0e-3f) << "none since: the last published level";
    EXPECT_EQ (h.takeLoudestDb (AmpHistory::inputRight), AmpHistory::floorDb) << "slots are independent";
}

TEST (MixerChannel, FadesInLinearlyAndOutToNothing)
{
    QNDI ch;
    ch.setSampleRate (44100.0f);
    for (float x : runChannel (ch, 512, 1.0f))
        ASSERT_EQ (x, 0.0f) << "off from the start";

    ch.setChannelOn (true);
    auto on = runChannel (ch, 5000, 1.0f);
    // The direct line delays by one sample, then the fade-in multiplies: k / 4409.
    for (int k : { 100, 2205, 4000 })
        EXPECT_NEAR (on[(size_t) k], (float) k / 4409.0f, 1.0e-5f) << k;
    EXPECT_FLOAT_EQ (on[4999], 1.0f);

    ch.setChannelOn (false);
    auto off = runChannel (ch, 4410, 1.0f);
    for (int k : { 0, 441, 2205 })
        EXPECT_NEAR (off[(size_t) k], std::pow (10.0f, -0.040825583f * (float) k / 20.0f), 1.0e-4f) << k;
    EXPECT_LT (off[4409], 1.0e-8f);

    // Faded out: the channel adds nothing and keeps its buffers as they were.
    auto after = runChannel (ch, 600, 1.0f);
    EXPECT_FALSE (ch.hasOutput);
    for (float x : after)
        ASSERT_EQ (x, 0.0f);
}

TEST (MixerChannel, OnBeforeAnyAudioSoundsFromTheFirstSample)
{
    // Switched on with the settings it starts from: nothing fades in.
    QNDI ch;
    ch.setSampleRate (44100.0f);
    ch.setChannelOn (true);
    const auto on = runChannel (ch, 600, 1.0f);
    EXPECT_FLOAT_EQ (on[1], 1.0f) << "the direct line's one-sample delay, then full level";
    EXPECT_FLOAT_EQ (on[599], 1.0f);
}

TEST (MixerChannel, DirectDelayInSamples)
{
    struct Case
    {
        float rate, milliseconds;
        int delay;
    };
    for (auto c : { Case { 48000.0f, 2.0f, 96 }, Case { 48000.0f, 0.0f, 1 }, Case { 44100.0f, 2.5f, 110 },
                    Case { 48000.0f, 2.5f, 120 }, Case { 48000.0f, 5.0f, 240 }, Case { 96000.0f, 5.0f, 480 } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.milliseconds << " ms");
        QNDI ch;
        ch.setSampleRate (c.rate);
        ch.delayLine.changeDelayTime (c.milliseconds * 0.001f);
        ch.setChannelOn (true);
        ch.fadeIn.stop(); // full level at once

        std::vector<float> in ((size_t) 512, 0.0f), outL (512, 0.0f), outR (512, 0.0f);
        in[0] = 1.0f;
        const float* inputs[2] = { in.data(), in.data() };
        float* outs[2] = { outL.data(), outR.data() };
        ch.preprocess (512, inputs);
        ch.process (512, outs);

        const auto at = std::find (outL.begin(), outL.end(), 1.0f) - outL.begin();
        EXPECT_EQ (at, c.delay);
    }
}

TEST (MixerChannel, InvertRampsThroughSilenceThenSubtracts)
{
    QNDI ch;
    ch.setSampleRate (44100.0f);
    ch.setChannelOn (true);
    ch.fadeIn.stop();
    runChannel (ch, 16, 1.0f);

    ch.setInverted (true);
    auto ramp = runChannel (ch, 4410, 1.0f);
    EXPECT_NEAR (ramp[2204], 0.0f, 1.0e-3f) << "silence half-way";
    EXPECT_LT (ramp[3000], -0.3f);
    auto after = runChannel (ch, 100, 1.0f);
    EXPECT_FLOAT_EQ (after[50], -1.0f);

    ch.setInverted (true); // the same flag changes nothing
    EXPECT_FLOAT_EQ (runChannel (ch, 10, 1.0f)[5], -1.0f);
}

TEST (MixerChannel, MicrophoneRampsToItsMakeUpGainAndPans)
{
    ConvolutionQueue queue;
    QNMicCab mic (queue);
    mic.setChannelOn (true);
    mic.fadeIn.stop();

    // The first 440 samples ramp the response gain up from 0 to 9 dB.
    EXPECT_EQ (mic.responseGain.getCurrentValue(), 0.0f);
    runChannel (mic, 439, 0.0f);
    EXPECT_LT (mic.responseGain.getCurrentValue(), 2.8184f);
    runChannel (mic, 1, 0.0f);
    EXPECT_NEAR (mic.responseGain.getCurrentValue(), 2.8184f, 1.0e-4f);

    // Panned fully left: once the ramp has ended the right side adds nothing
    // and its meter stays as it was.
    mic.meterOn = true;
    mic.setPan (-100.0f);
    std::vector<float> right;
    runChannel (mic, 4000, 0.5f, &right, 500.0f);
    const float rightLevel = mic.getLevelDb (AmpHistory::outputRight);
    auto left = runChannel (mic, 2048, 0.5f, &right, 500.0f);
    for (float x : right)
        ASSERT_EQ (x, 0.0f);
    EXPECT_EQ (mic.getLevelDb (AmpHistory::outputRight), rightLevel);
    EXPECT_GT (mic.getLevelDb (AmpHistory::outputLeft), -40.0f);
}
