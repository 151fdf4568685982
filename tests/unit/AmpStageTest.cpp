// The amplifier stage: chunking, bypass, re-rating, model choice, the mix,
// the table cache folder, and changes made while a tone plays without clicks.

#include "QNDI.h"
#include "QNMicCab.h"
#include "QNRoomEffect.h"
#include "QNSystemFolders.h"
#include "QNZuvazaAmpModule.h"
#include "TempRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{
/** Records the sizes of the chunks it is given. */
struct ChunkProbe : AmpProcessor
{
    std::vector<int> sizes;
    void process (int n, float* const*) override { sizes.push_back (n); }
};

struct StereoSignal
{
    std::vector<float> left, right;
    explicit StereoSignal (int n) : left ((size_t) n, 0.0f), right ((size_t) n, 0.0f) {}
    float* channels[2];
    float* const* get()
    {
        channels[0] = left.data();
        channels[1] = right.data();
        return channels;
    }
};

/** Lets a bypass crossfade end (the stage passes audio meanwhile). */
void runSilence (QNAmpModule& stage, int n)
{
    StereoSignal s (512);
    for (int done = 0; done < n; done += 512)
        stage.process (std::min (512, n - done), s.get());
}

/** Turns the stage on and plays 40 blocks of a sine through it: both channels' outputs, block after block. */
std::vector<float> playTone (QNAmpModule& stage)
{
    std::vector<float> out;
    stage.setEnabled (true);
    for (int b = 0; b < 40; ++b)
    {
        StereoSignal s (256);
        for (size_t i = 0; i < s.left.size(); ++i)
            s.left[i] = s.right[i] = 0.3f * std::sin (0.07f * (float) (b * 256 + (int) i));
        stage.process (256, s.get());
        out.insert (out.end(), s.left.begin(), s.left.end());
        out.insert (out.end(), s.right.begin(), s.right.end());
    }
    return out;
}
} // namespace

TEST (AmpStage, BlocksAreCutIntoChunksOf512)
{
    QNZuvazaAmpModule stage;
    ChunkProbe probe;
    stage.amp57D.addSubProcessor (&probe);
    stage.setEnabled (true);

    StereoSignal s (1300);
    stage.process (1300, s.get());
    EXPECT_EQ (probe.sizes, (std::vector<int> { 512, 512, 276 }));
}

TEST (AmpStage, OffAndIdlePassesTheInputBitForBit)
{
    QNZuvazaAmpModule stage;
    stage.meterOn = true;

    std::mt19937 random (7);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    StereoSignal s (3000);
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        s.left[i] = dist (random);
        s.right[i] = dist (random);
    }
    const auto inL = s.left, inR = s.right;

    stage.process (3000, s.get());
    EXPECT_EQ (s.left, inL);
    EXPECT_EQ (s.right, inR);
    EXPECT_GT (stage.getLevelDb (AmpHistory::inputLeft), -10.0f) << "the input meters run in every state";
    EXPECT_EQ (stage.getLevelDb (AmpHistory::outputLeft), -70.0f) << "the output meters keep their values";
}

TEST (AmpStage, RateChangeRederivesLengths)
{
    QNZuvazaAmpModule stage;
    stage.setSampleRate (48000.0f);
    EXPECT_EQ (stage.windowSamples, 960);
    EXPECT_EQ (stage.getBypassFadeLength(), 19200);
    EXPECT_EQ (stage.leftGain.getRampLength(), 2400);
    EXPECT_EQ (stage.rightGain.getRampLength(), 2400);
    EXPECT_EQ (stage.gain.getRampLength(), 4410) << "the master volume ramp keeps its length";
    EXPECT_EQ (stage.micChannel1->responseGain.getRampLength(), 480);

    // The same rate again leaves running ramps alone.
    stage.setEnabled (true);
    runSilence (stage, 20000);
    stage.setPan (-50.0f);
    runSilence (stage, 100);
    const float left = stage.leftGain.getCurrentValue(), right = stage.rightGain.getCurrentValue();
    stage.setSampleRate (48000.0f);
    EXPECT_EQ (stage.leftGain.getCurrentValue(), left);
    EXPECT_EQ (stage.rightGain.getCurrentValue(), right);
    EXPECT_TRUE (stage.rightGain.isSmoothing());
}

TEST (AmpStage, CabinetsLeftForTheFirstRatePlayAsCabinetsPreparedUpFront)
{
    // A stage whose owner sets the rate before it plays prepares its cabinets at
    // that rate only, the rate it starts at included, and then sounds as a stage
    // that prepared them when it was built.
    for (const float rate : { 44100.0f, 48000.0f })
    {
        SCOPED_TRACE (rate);
        QNZuvazaAmpModule upFront (nullptr, QNZuvazaAmpDouble::Build::now);
        QNZuvazaAmpModule atRate (nullptr, QNZuvazaAmpDouble::Build::whenSelected, nullptr, false);
        EXPECT_TRUE (upFront.micChannel1->cabinet->prepared);
        EXPECT_FALSE (atRate.micChannel1->cabinet->prepared);
        EXPECT_FALSE (atRate.micChannel2->cabinet->prepared);

        std::vector<float> outputs[2];
        int which = 0;
        for (auto* stage : { &upFront, &atRate })
        {
            stage->setSampleRate (rate);
            EXPECT_TRUE (stage->micChannel1->cabinet->prepared);
            EXPECT_TRUE (stage->micChannel2->cabinet->prepared);
            outputs[which++] = playTone (*stage);
        }
        ASSERT_EQ (outputs[0], outputs[1]);
    }
}

TEST (AmpStage, CabinetsLeftForTheFirstRateFollowTheRatesAfterIt)
{
    // Prepared at its first rate, the stage prepares its cabinets again at a
    // new one, and sounds as a stage whose first rate that was.
    QNZuvazaAmpModule movedOn (nullptr, QNZuvazaAmpDouble::Build::whenSelected, nullptr, false);
    QNZuvazaAmpModule direct (nullptr, QNZuvazaAmpDouble::Build::whenSelected, nullptr, false);
    movedOn.setSampleRate (44100.0f);
    movedOn.setSampleRate (48000.0f);
    direct.setSampleRate (48000.0f);
    for (auto* mic : { movedOn.micChannel1.get(), movedOn.micChannel2.get() })
        EXPECT_EQ (mic->cabinet->spec.sampleRate, 48000.0);
    ASSERT_EQ (playTone (movedOn), playTone (direct));
}

TEST (AmpStage, AmpTypeIsClamped)
{
    struct Case
    {
        int type, index;
    };
    QNZuvazaAmpModule stage;
    EXPECT_EQ (stage.getAmpType(), -1);
    for (auto c : { Case { 3, 3 }, Case { 9, 5 }, Case { -3, 0 }, Case { 0, 0 }, Case { 5, 5 } })
    {
        stage.setAmpType (c.type);
        EXPECT_EQ (stage.getAmpType(), c.index) << c.type;
        EXPECT_EQ (stage.ampSwitch->getSelectedNode(), c.index) << c.type;
    }
    EXPECT_EQ (QNAmpModule::ampTypeStrings_[5], "Mesa Double");
}

TEST (AmpStage, MixAddsTheChannelsAndSilenceWhenAllAreOff)
{
    QNZuvazaAmpModule stage;
    stage.setEnabled (true);
    runSilence (stage, 20000);

    // Direct channel alone, at unity: with master 1.0 and pan 0 the stage adds it unscaled.
    stage.micChannel1->setChannelOn (false);
    stage.directChannel->setChannelOn (true);
    stage.directChannel->adjustVolume (1.0f);
    runSilence (stage, 20000);

    StereoSignal s (512);
    for (int i = 0; i < 512; ++i)
        s.left[(size_t) i] = s.right[(size_t) i] = std::sin (0.05f * (float) i);
    const auto in = s.left;
    stage.process (512, s.get());
    for (int i = 1; i < 512; ++i)
        ASSERT_EQ (s.left[(size_t) i], in[(size_t) i - 1]) << i;

    stage.directChannel->setChannelOn (false);
    runSilence (stage, 20000);
    for (int i = 0; i < 512; ++i)
        s.left[(size_t) i] = s.right[(size_t) i] = 0.5f;
    stage.process (512, s.get());
    for (float x : s.left)
        ASSERT_EQ (x, 0.0f);
}

TEST (AmpStage, CacheFolderIsMadeAndAFileInItsWayIsKept)
{
    TempRoot::clear();
    const juce::File folder (cacheDirPath());
    EXPECT_TRUE (folder.isAChildOf (TempRoot::get()));

    EXPECT_TRUE (QNZuvazaAmpModule::prepareCacheFolder (folder));
    EXPECT_TRUE (folder.isDirectory());

    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));
    QNZuvazaAmpModule stage;
    EXPECT_FALSE (stage.cacheFolderReady);
    EXPECT_TRUE (folder.existsAsFile());
    EXPECT_EQ (folder.loadFileAsString(), "not a folder");
    folder.deleteFile();
}

//==============================================================================
namespace
{
/** Zero-phase second-order Butterworth low-pass at 1 kHz (forward and backward). */
std::vector<float> lowPassZeroPhase (const std::vector<float>& x, double rate)
{
    auto pass = [rate] (std::vector<float> v)
    {
        juce::dsp::IIR::Filter<float> f (juce::dsp::IIR::Coefficients<float>::makeLowPass (rate, 1000.0));
        for (auto& s : v)
            s = f.processSample (s);
        return v;
    };
    auto y = pass (x);
    std::reverse (y.begin(), y.end());
    y = pass (y);
    std::reverse (y.begin(), y.end());
    return y;
}

/** Largest click around a moment: the peak of (x - lowpass(x)) relative to the
    peak of the low-passed tone, in dB, over [at - 10 ms, at + 250 ms]. */
float clickDb (const std::vector<float>& x, const std::vector<float>& low, int at, double rate)
{
    const int from = std::max (0, at - (int) (0.01 * rate));
    const int to = std::min ((int) x.size(), at + (int) (0.25 * rate));
    float residual = 0.0f, tone = 0.0f;
    for (int i = from; i < to; ++i)
    {
        residual = std::max (residual, std::abs (x[(size_t) i] - low[(size_t) i]));
        tone = std::max (tone, std::abs (low[(size_t) i]));
    }
    return 20.0f * std::log10 (residual / std::max (tone, 1.0e-9f));
}
} // namespace

TEST (AmpStage, ChangesWhileATonePlaysDoNotClick)
{
    constexpr double rate = 48000.0;
    QNZuvazaAmpModule stage;
    stage.setSampleRate ((float) rate);
    stage.setEnabled (true);
    stage.micChannel2->setChannelOn (true);
    stage.roomChannel->setChannelOn (true);
    stage.directChannel->setChannelOn (true);

    const int settle = (int) (0.6 * rate), gap = (int) (0.4 * rate);
    const std::vector<std::pair<const char*, std::function<void()>>> changes {
        { "cabinet", [&] { stage.micChannel1->cabinet->setCabType (4); stage.micChannel1->updateResponseGain(); } },
        { "microphone", [&] { stage.micChannel2->cabinet->setMicType (6); stage.micChannel2->updateResponseGain(); } },
        { "channel off", [&] { stage.roomChannel->setChannelOn (false); } },
        { "channel on", [&] { stage.roomChannel->setChannelOn (true); } },
        { "invert", [&] { stage.micChannel1->setInverted (true); } },
        { "pan", [&] { stage.micChannel2->setPan (-100.0f); } },
        { "master pan", [&] { stage.setPan (60.0f); } },
        { "bypass", [&] { stage.setEnabled (false); } },
        { "back on", [&] { stage.setEnabled (true); } },
    };

    const int total = settle + gap * (int) changes.size() + gap;
    std::vector<float> outL ((size_t) total), outR ((size_t) total);
    for (int i = 0; i < total; ++i)
        outL[(size_t) i] = outR[(size_t) i] = 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate);

    std::vector<int> moments;
    int next = settle;
    size_t change = 0;
    for (int done = 0; done < total; done += 256)
    {
        if (change < changes.size() && done >= next)
        {
            changes[change++].second();
            moments.push_back (done);
            next += gap;
        }
        float* ch[2] = { outL.data() + done, outR.data() + done };
        stage.process (std::min (256, total - done), ch);
    }

    const auto lowL = lowPassZeroPhase (outL, rate), lowR = lowPassZeroPhase (outR, rate);
    for (size_t k = 0; k < moments.size(); ++k)
    {
        EXPECT_LT (clickDb (outL, lowL, moments[k], rate), -30.0f) << changes[k].first;
        EXPECT_LT (clickDb (outR, lowR, moments[k], rate), -30.0f) << changes[k].first;
    }

    // The measure sees a click: a one-sample polarity flip of the same tone.
    auto flipped = outL;
    for (size_t i = (size_t) moments[0]; i < flipped.size(); ++i)
        flipped[i] = -flipped[i];
    EXPECT_GT (clickDb (flipped, lowPassZeroPhase (flipped, rate), moments[0], rate), -20.0f);
}

TEST (AmpStage, TheRoomBuildsItsResponseWhenFirstSwitchedOn)
{
    // Each room against one whose response was built up front (switched on
    // before preparation, then set as the case has it). Between blocks the
    // queue's work is finished, as an offline render does: a room switched on
    // from the start or while playing then sounds exactly as the one built up
    // front, with the embedded room response. One never switched on builds
    // nothing but its unit impulse.
    struct Case
    {
        const char* what;
        int onAtBlock; // -1: never
    };
    const Case cases[] = { { "on from the start", 0 }, { "switched on while playing", 6 }, { "off", -1 } };
    constexpr int blocks = 30, n = 256;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ConvolutionQueue builtQueue, lateQueue;
        QNRoomEffect built (builtQueue), late (lateQueue);
        built.setChannelOn (true);
        built.setSampleRate (48000.0f);
        built.setChannelOn (c.onAtBlock == 0);
        late.setSampleRate (48000.0f);
        ASSERT_GT (built.convolver.convolution.getCurrentIRSize(), 1000);

        std::mt19937 noise (5);
        std::uniform_real_distribution<float> level (-0.3f, 0.3f);
        for (int b = 0; b < blocks; ++b)
        {
            if (b == c.onAtBlock)
            {
                built.setChannelOn (true);
                late.setChannelOn (true);
            }
            lateQueue.runPending();
            StereoSignal in (n), builtOut (n), lateOut (n);
            for (int i = 0; i < n; ++i)
                in.left[(size_t) i] = in.right[(size_t) i] = level (noise);
            built.preprocess (n, in.get());
            built.process (n, builtOut.get());
            late.preprocess (n, in.get());
            late.process (n, lateOut.get());
            ASSERT_EQ (lateOut.left, builtOut.left) << "block " << b;
            ASSERT_EQ (lateOut.right, builtOut.right) << "block " << b;
        }
        if (c.onAtBlock < 0)
        {
            EXPECT_EQ (late.convolver.convolution.getCurrentIRSize(), 1);
            EXPECT_EQ (late.convolver.responseData, nullptr);
        }
        else
            EXPECT_EQ (late.convolver.convolution.getCurrentIRSize(), built.convolver.convolution.getCurrentIRSize());
    }
}
