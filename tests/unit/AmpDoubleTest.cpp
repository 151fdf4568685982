// The circuit-level "Mesa Double": its stages' curves and networks, the
// channels' equalisers and masters, distortion against gain, a clean start,
// the model's lifecycle and operations, and its parameter rows.

#include <gtest/gtest.h>

#include "LocalParameters.h"
#include "QNGAmpStageHandlers.h"
#include "QNGDspSettings.h"
#include "QNZuvazaAmpDouble.h"
#include "QNZuvazaAmpModule.h"
#include "circuit/Ch1Gain.h"
#include "circuit/Ch3MasterModern.h"
#include "circuit/Ch3ToneStack.h"
#include "circuit/DualRectifierCh1.h"
#include "circuit/DualRectifierCh2.h"
#include "circuit/DualRectifierCh3.h"
#include "support/StoredAmpModel.h"
#include "TempRoot.h"
#include "support/ToneAmplitude.h"
#include "ORVOSoundFigures.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using namespace MesaDouble3CH;

namespace amp_double_test
{
constexpr double twoPi = 6.283185307179586;

std::vector<float> sine (size_t n, double hz, double rate, double amplitude)
{
    std::vector<float> v (n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (float) (amplitude * std::sin (twoPi * hz * (double) i / rate));
    return v;
}

using toneamplitude::amplitudeAt;

double peak (const std::vector<float>& x, size_t from, size_t to)
{
    double p = 0.0;
    for (size_t i = from; i < to && i < x.size(); ++i)
        p = std::max (p, (double) std::abs (x[i]));
    return p;
}

/** Runs a stereo pair of buffers through a block in 256-sample pieces. */
void runStereo (AmpProcessor& block, std::vector<float>& l, std::vector<float>& r)
{
    for (size_t done = 0; done < l.size(); done += 256)
    {
        float* io[2] = { l.data() + done, r.data() + done };
        block.process ((int) std::min<size_t> (256, l.size() - done), io);
    }
}

float gainDbOf (const QNAmpGain& g) { return 20.0f * std::log10 (g.getTargetValue()); }

/** The channels at 48 kHz without a table cache, each at one of its modes. */
struct Case
{
    const char* name;
    int channel, mode;
};

const Case allModes[] = { { "ch1 Push", 0, 0 },    { "ch1 Clean", 0, 1 },   { "ch2 Modern", 1, 0 }, { "ch2 Vintage", 1, 1 },
                          { "ch2 Raw", 1, 2 },     { "ch3 Modern", 2, 0 },  { "ch3 Vintage", 2, 1 },
                          { "ch3 Raw", 2, 2 } };

std::unique_ptr<DualRectifierChannel> makeChannel (int channel, float rate)
{
    if (channel == 0)
        return std::make_unique<DualRectifierCh1> (rate, nullptr);
    if (channel == 1)
        return std::make_unique<DualRectifierCh2> (rate, nullptr);
    return std::make_unique<DualRectifierCh3> (rate, nullptr);
}

/** Three instances of a case's channel at 48 kHz, in its mode with the gains
    settled: one to play in stereo, and its left and right instances alone. */
struct StereoAndAlone
{
    std::unique_ptr<DualRectifierChannel> stereo, left, right;
};

StereoAndAlone makeStereoAndAlone (const Case& c)
{
    StereoAndAlone s { makeChannel (c.channel, 48000.0f), makeChannel (c.channel, 48000.0f), makeChannel (c.channel, 48000.0f) };
    for (auto* ch : { s.stereo.get(), s.left.get(), s.right.get() })
    {
        ch->setMode (c.mode);
        ch->settleGains();
    }
    return s;
}
} // namespace amp_double_test

using namespace amp_double_test;

TEST (AmpDouble, StageCurvesAndNetworkValues)
{
    struct Row
    {
        const char* what;
        float got, expected, tolerance;
    };
    const Row rows[] = {
        { "V1b clean 1", Ch1V1bBase::cleanCurve (1.0f), -30.0f, 0.0f },
        { "V1b clean 4.52", Ch1V1bBase::cleanCurve (4.52f), -135.6f, 1e-4f },
        { "V1b clean above 4.52", Ch1V1bBase::cleanCurve (4.53f), -135.6f, 0.0f },
        { "V1b clean below -5", Ch1V1bBase::cleanCurve (-5.01f), 150.0f, 0.0f },
        { "V1b pushed 0", Ch1V1bBase::pushedCurve (0.0f), 252.47f, 1e-4f },
        { "V1b pushed -10", Ch1V1bBase::pushedCurve (-10.0f), 394.91f, 1e-4f },
        { "V1b pushed below -10", Ch1V1bBase::pushedCurve (std::nextafter (-10.0f, -20.0f)), 394.0f, 0.0f },
        { "V1b pushed 25", Ch1V1bBase::pushedCurve (25.0f), 24.676f, 1e-3f },
        { "gain clip +5", Ch1Gain::clip (5.0f), 2.4f, 0.0f },
        { "gain clip 4", Ch1Gain::clip (4.0f), 2.4f, 1e-5f },
        { "gain clip -20", Ch1Gain::clip (-20.0f), -10.0f, 0.0f },
        { "gain clip -15", Ch1Gain::clip (-15.0f), -10.0f, 1e-5f },
        { "V2b plate -6.5", DualRectifierCh2Ch3Common::plateV2b (-6.5f), 359.6f, 1e-4f },
        { "V2b plate -4.5", DualRectifierCh2Ch3Common::plateV2b (-4.5f), 352.19f, 1e-4f },
        { "V2b plate 0", DualRectifierCh2Ch3Common::plateV2b (0.0f), 211.87f, 1e-4f },
        { "V2b plate 3.99", DualRectifierCh2Ch3Common::plateV2b (3.99f), 54.2535f, 1e-3f },
        { "V2b plate 4", DualRectifierCh2Ch3Common::plateV2b (4.0f), 54.12f, 0.0f },
        { "V2b plate 9", DualRectifierCh2Ch3Common::plateV2b (9.0f), 54.12f, 0.0f },
        { "V2b shaper 10", DualRectifierCh2Ch3Common::shapeV2b (10.0f), -17.0f, 1e-5f },
    };
    for (const auto& r : rows)
        EXPECT_NEAR (r.got, r.expected, r.tolerance) << r.what;

    EXPECT_TRUE (std::signbit (Ch1Gain::clip (-0.0f)));
    EXPECT_EQ (Ch1Gain::clip (-0.0f), 0.0f);

    Ch3V1a v1a (48000.0f);
    EXPECT_FLOAT_EQ ((float) v1a.shape (-40.0f), -21.0f);
    Ch3V2a v2a (48000.0f);
    EXPECT_NEAR (v2a.shape (-14.75f), 10.0, 1e-5);

    Ch3ToneStack<true> modern44 (44100.0f), modern48 (48000.0f);
    EXPECT_NEAR (modern44.C1->R, 16673.3, 0.1);
    EXPECT_NEAR (modern48.C1->R, 15318.6, 0.1);
    Ch3ToneStack<false> nonModern (44100.0f);
    EXPECT_EQ (modern44.Sall->Rdc, 1e66);
    EXPECT_EQ (nonModern.Sall->Rdc, 1e66);
    Ch3MasterModern master (48000.0f);
    EXPECT_EQ (master.Rm->R, 495000.0);
    EXPECT_EQ (master.Rmc->R, 495000.0);

    // The gain stage's knob: 0 scales by 0.001, 10 leaves the network's output.
    SingleValueControl knob { 0.0f };
    Ch1Gain stage (48000.0f, &knob, DualRectifierCh1::gainCurve());
    EXPECT_NEAR (stage.gainWrap.gain.getTargetValue(), 0.001f, 1e-7f);
    knob.setValue (10.0f);
    EXPECT_FLOAT_EQ (stage.gainWrap.gain.getTargetValue(), 1.0f);
}

TEST (AmpDouble, V1bAmplitudesAndPushedStageStartsAtRest)
{
    const double rate = 48000.0;
    auto measure = [&] (auto& stage)
    {
        auto x = sine (9600, 1000.0, rate, 0.01);
        stage.process ((int) x.size(), x.data());
        return amplitudeAt (x, 4800, 4800, 1000.0, rate);
    };
    Ch1V1bCln clean ((float) rate);
    Ch1V1bPsh pushed ((float) rate);
    EXPECT_NEAR (measure (clean), 0.110, 0.110 * 0.05);
    EXPECT_NEAR (measure (pushed), 0.022, 0.022 * 0.05);

    // Fed silence, neither stage moves: the pushed coupling capacitor starts charged.
    Ch1V1bCln quietClean ((float) rate);
    Ch1V1bPsh quietPushed ((float) rate);
    std::vector<float> a (4800, 0.0f), b (4800, 0.0f);
    quietClean.process ((int) a.size(), a.data());
    quietPushed.process ((int) b.size(), b.data());
    EXPECT_EQ (peak (a, 0, a.size()), 0.0);
    EXPECT_LT (peak (b, 0, b.size()), 1e-3);
}

TEST (AmpDouble, CoreRestsAtTheV2bOperatingPoint)
{
    SingleValueControl gain { 5.0f };
    DualRectifierCh2Ch3Common core (48000.0f, &gain, DualRectifierCh2Ch3Common::gainCurve());
    std::vector<float> x (2048, 0.0f);
    core.process ((int) x.size(), x.data());
    EXPECT_NEAR (x.back(), 211.87f, 0.5f);
}

TEST (AmpDouble, EqualiserSetsAndMastersFollowTheKnobs)
{
    DualRectifierCh3 ch3 (48000.0f, nullptr);
    DualRectifierCh2 ch2 (48000.0f, nullptr);
    DualRectifierCh1 ch1 (48000.0f, nullptr);
    ch3.gain.setValue (10.0f);
    ch2.gain.setValue (10.0f);

    struct Row
    {
        const char* what;
        float got, expected;
    };
    auto& m3 = *ch3.preEQ[0];
    auto& v2 = *ch2.preEQ[1];
    std::vector<Row> rows = {
        { "ch3 Modern shelf dB", m3[0].gainDb, -27.0f },
        { "ch3 Modern peak Hz", m3[3].frequency, 1100.0f },
        { "ch3 Modern low-pass Hz", m3[4].frequency, 1300.0f },
        { "ch2 Vintage peak Hz", v2[1].frequency, 170.0f },
        { "ch2 Vintage peak dB", v2[1].gainDb, 5.5f },
    };
    for (auto* ch : { (DualRectifierHighGainChannel*) &ch2, (DualRectifierHighGainChannel*) &ch3 })
    {
        for (float knob : { 0.0f, 10.0f })
        {
            ch->mid.setValue (knob);
            for (size_t v = 0; v < 3; ++v)
            {
                auto& post = *ch->postEQ[v];
                const bool rawOfCh2 = ch == &ch2 && v == 2;
                rows.push_back ({ "mid", post[post.size() - 3].gainDb, knob == 0.0f ? -9.0f : (rawOfCh2 ? 9.0f : 6.0f) });
            }
        }
    }
    for (const auto& r : rows)
        EXPECT_NEAR (r.got, r.expected, 1e-3f) << r.what;

    // Masters at 0 / 5 / 10 (channel 1 in Clean; Push adds 1 dB).
    ch1.setMode (1);
    struct MasterRow
    {
        MasterControl* master;
        float db[3];
    };
    const MasterRow masters[] = { { &ch1.master, { -61.5f, -43.5f, -21.0f } },
                                  { &ch2.master, { -73.0f, -55.0f, -46.0f } },
                                  { &ch3.master, { -68.0f, -50.0f, -41.0f } } };
    for (const auto& m : masters)
        for (int k = 0; k < 3; ++k)
        {
            m.master->setValue (5.0f * (float) k);
            EXPECT_NEAR (gainDbOf (m.master->gainWrap.gain), m.db[k], 0.01f);
        }
    ch1.setMode (0);
    EXPECT_NEAR (gainDbOf (ch1.master.gainWrap.gain), -20.0f, 0.01f);
}

TEST (AmpDouble, PushShelfOnlyInPushAndCleanPostEqIsTransparent)
{
    const double rate = 48000.0;
    DualRectifierCh1 ch1 ((float) rate, nullptr);
    auto response = [&] (double hz)
    {
        ch1.postEQ.reset();
        auto x = sine (24000, hz, rate, 0.1);
        auto y = x;
        ch1.postEQ.process ((int) y.size(), y.data());
        return 20.0 * std::log10 (amplitudeAt (y, 19200, 4800, hz, rate) / 0.1);
    };
    ch1.setMode (0);
    std::vector<float> warm (8192, 0.0f);
    ch1.postEQ.process ((int) warm.size(), warm.data()); // the shelf's fade in
    EXPECT_NEAR (response (10000.0), 3.0, 0.2);
    EXPECT_NEAR (response (100.0), 0.0, 0.1);

    ch1.setMode (1);
    ch1.postEQ.process ((int) warm.size(), warm.data()); // the shelf's fade out
    auto x = sine (4800, 3000.0, rate, 0.1);
    auto y = x;
    ch1.postEQ.process ((int) y.size(), y.data());
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (y[i], x[i], 1e-6f) << i;
}

// Harmonic distortion of a 1 kHz sine at -20 dBFS rises with the gain knob
// over its range in every channel and mode. Between neighbouring settings the
// circuits may dip a little: channel 1's clean path loses up to 1.3 dB from
// gain 2 to 6 (the stages' second harmonics partly cancel), channel 2 up to
// 0.3 dB at saturation.
TEST (AmpDouble, GainRaisesDistortion)
{
    const double rate = 48000.0;
    for (const auto& c : allModes)
    {
        auto ch = makeChannel (c.channel, (float) rate);
        ch->setMode (c.mode);
        double last = -1e9, first = 0.0;
        for (float g : { 0.0f, 2.0f, 4.0f, 6.0f, 8.0f, 10.0f })
        {
            ch->knob (DualRectifierChannel::gainKnob).setValue (g);
            ch->settleGains();
            auto x = sine (7200, 1000.0, rate, 0.1);
            ch->process ((int) x.size(), x.data());
            const double fundamental = amplitudeAt (x, 2400, 4800, 1000.0, rate);
            double harmonics = 0.0;
            for (int k = 2; k <= 23; ++k)
                harmonics += std::pow (amplitudeAt (x, 2400, 4800, 1000.0 * k, rate), 2.0);
            const double thdDb = 10.0 * std::log10 (harmonics / (fundamental * fundamental));
            EXPECT_GE (thdDb, last - 1.5) << c.name << " gain " << g;
            if (g == 0.0f)
                first = thdDb;
            last = thdDb;
        }
        EXPECT_GT (last, first + 3.0) << c.name;
    }
}

TEST (AmpDouble, NewChannelsStartWithoutAStep)
{
    for (float rate : { 44100.0f, 48000.0f })
        for (const auto& c : allModes)
        {
            auto ch = makeChannel (c.channel, rate);
            ch->setMode (c.mode);
            ch->knob (DualRectifierChannel::gainKnob).setValue (10.0f);
            ch->settleGains();
            std::vector<float> l ((size_t) rate / 5, 0.0f), r = l;
            runStereo (*ch, l, r);
            EXPECT_LT (20.0 * std::log10 (std::max (peak (l, 0, l.size()), peak (r, 0, r.size())) + 1e-12), -80.0)
                << c.name << " at " << rate;

            // A tone from the first sample, a second of silence, the tone
            // again. A tube stage's grid-leak bias shifts under a loud tone
            // and recovers in silence, so every onset peaks above what
            // follows (channel 1 Push by about 30 % over its first 0.1 s,
            // the others up to 6 %); a new channel has no start-up state
            // of its own: its first onset is the same as the later one.
            auto fresh = makeChannel (c.channel, rate);
            fresh->setMode (c.mode);
            fresh->knob (DualRectifierChannel::gainKnob).setValue (10.0f);
            fresh->settleGains();
            const size_t tenth = (size_t) rate / 10, again = 12 * tenth;
            auto x = sine (again + 2 * tenth, 220.0, rate, 0.1);
            std::fill (x.begin() + (long) (2 * tenth), x.begin() + (long) again, 0.0f);
            std::copy (x.begin(), x.begin() + (long) (2 * tenth), x.begin() + (long) again);
            auto y = x;
            runStereo (*fresh, x, y);
            EXPECT_NEAR (peak (x, 0, tenth) / peak (x, again, again + tenth), 1.0, 0.01) << c.name << " at " << rate;
            EXPECT_LE (peak (x, 0, tenth), peak (x, tenth, 2 * tenth) * (c.channel == 0 ? 1.2 : 1.08)) << c.name << " at " << rate;
        }
}

TEST (AmpDouble, ModelOperationsMirrorAndRebuild)
{
    QNZuvazaAmpDouble model (nullptr);
    EXPECT_EQ (model.getChannelIndex(), 2);
    EXPECT_EQ (model.getKnob (0, DualRectifierChannel::gainKnob), 10.0f);
    EXPECT_EQ (model.getKnob (1, DualRectifierChannel::bassKnob), 5.0f);

    struct Row
    {
        float value;
        int index;
    };
    for (const auto& r : { Row { 7.0f, 2 }, Row { -1.0f, 0 }, Row { 1.9f, 1 } })
    {
        model.setChannelIndex (r.value);
        EXPECT_EQ (model.getChannelIndex(), r.index) << r.value;
        EXPECT_EQ (model.channelSwitch().getSelectedNode(), r.index) << r.value;
    }
    model.setMode (0, 2.0f);
    EXPECT_EQ (model.getMode (0), 1);
    EXPECT_EQ (model.channel (0).getMode(), 1);
    model.setMode (2, -1.0f);
    EXPECT_EQ (model.getMode (2), 0);
    model.setMode (1, 2.0f);
    model.setKnob (1, DualRectifierChannel::trebleKnob, 8.0f);
    model.setKnob (2, DualRectifierChannel::masterKnob, 14.0f);
    EXPECT_EQ (model.getKnob (2, DualRectifierChannel::masterKnob), 10.0f);

    auto* before = &model.channel (1);
    model.setSampleRate (44100.0f);
    EXPECT_EQ (&model.channel (1), before);

    model.setSampleRate (48000.0f);
    EXPECT_NE (&model.channel (1), before);
    EXPECT_EQ (model.getChannelIndex(), 1);
    EXPECT_EQ (model.channel (0).getMode(), 1);
    EXPECT_EQ (model.channel (1).getMode(), 2);
    EXPECT_EQ (model.channel (1).knob (DualRectifierChannel::trebleKnob).getValue(), 8.0f);
    EXPECT_EQ (model.channel (2).knob (DualRectifierChannel::masterKnob).getValue(), 10.0f);
    // The rebuilt channel is heard at its level at once: no ramp from unity.
    auto& ch2 = static_cast<DualRectifierCh2&> (model.channel (1));
    EXPECT_FALSE (ch2.master.gainWrap.gain.isSmoothing());
    EXPECT_NEAR (gainDbOf (ch2.master.gainWrap.gain), -55.0f, 0.01f);
}

TEST (AmpDouble, ChannelChangeSettlesAtTheRunningRate)
{
    // At 48 kHz: "changed" goes from channel 3 to channel 1 after its first
    // block (a switch that has played nothing yet takes its first state at
    // once); "old" stays on channel 3; "entered" runs channel 1 from the start
    // (chosen before the rebuild, so without a change). For 0.1 s (4800
    // samples) only the old channel is heard, then a linear crossfade of 0.1 s
    // hands over to the new one, which is heard alone 9600 samples after the change.
    QNZuvazaAmpDouble changed (nullptr), old (nullptr), entered (nullptr);
    changed.setSampleRate (48000.0f);
    old.setSampleRate (48000.0f);
    entered.setChannelIndex (0.0f);
    entered.setSampleRate (48000.0f);

    // The first block is silence: the channel that waits plays nothing until
    // the change, and the one "entered" runs from the start.
    constexpr size_t block = 512, at = block;
    auto input = sine (14400 + at, 440.0, 48000.0, 0.1);
    std::fill (input.begin(), input.begin() + (long) at, 0.0f);
    auto a = input, b = input, c = input;
    for (size_t done = 0; done < a.size(); done += block)
    {
        if (done == at)
            changed.setChannelIndex (0.0f);
        const int n = (int) std::min<size_t> (block, a.size() - done);
        changed.process (n, a.data() + done);
        old.process (n, b.data() + done);
        entered.process (n, c.data() + done);
    }
    for (size_t i = 0; i < at + 4800; ++i)
        ASSERT_EQ (a[i], b[i]) << i;
    for (size_t i = at + 4800; i < at + 9600; ++i)
    {
        const double apart = (double) c[i] - b[i];
        if (std::abs (apart) < 0.02)
            continue; // too close to tell the weights apart
        const double weight = ((double) a[i] - b[i]) / apart;
        ASSERT_NEAR (weight, (double) (i - at - 4800) / 4799.0, 1e-3) << i;
    }
    // The two ran the same channel over different blocks: equal to within rounding.
    for (size_t i = at + 9600; i < a.size(); ++i)
        ASSERT_NEAR (a[i], c[i], 1.0e-6f) << i;
}

TEST (AmpDouble, MonoTouchesOnlyTheLeftInstances)
{
    DualRectifierCh1 ch1 (48000.0f, nullptr);
    const auto rightBefore = ch1.pushedPath.v2aR.captureState();
    auto x = sine (2048, 440.0, 48000.0, 0.1);
    ch1.process ((int) x.size(), x.data());
    EXPECT_EQ (ch1.pushedPath.v2aR.captureState(), rightBefore);
    EXPECT_NE (ch1.pushedPath.v2aL.captureState(), rightBefore);
}

TEST (AmpDouble, StereoPlaysEachChannelAsItsLeftInstancesPlayItAlone)
{
    // Stereo runs the left and the right instances of each stage side by side:
    // each channel must come out as the same circuit gives it on its own. The
    // channels start out the same (where a channel may run one core for both)
    // and part in the middle of a block, after which the right channel must
    // play on from where its own circuit would be.
    for (const auto& c : allModes)
    {
        SCOPED_TRACE (c.name);
        auto [stereo, left, right] = makeStereoAndAlone (c);
        auto l = sine (1536, 440.0, 48000.0, 0.2), r = sine (1536, 1234.5, 48000.0, 0.05);
        std::copy (l.begin(), l.begin() + 700, r.begin());
        auto l1 = l, r1 = r;
        runStereo (*stereo, l, r);
        for (size_t done = 0; done < l1.size(); done += 256)
        {
            left->process (256, l1.data() + done);
            right->process (256, r1.data() + done);
        }
        ASSERT_EQ (l, l1);
        ASSERT_EQ (r, r1);
    }
}

TEST (AmpDouble, AtFullGainWithItsTablesItStartsSilentAndFoldsLittleBack)
{
    // The model as a host plays it: its tubes read the shared tables (their values lie a little
    // off the solver's, which put the stages at rest), every gain at 10 (the model's default).
    for (float rate : { 44100.0f, 48000.0f })
    {
        QNZuvazaAmpDouble model (QNZuvazaAmpDouble::Build::atFirstRate);
        model.setSampleRate (rate);
        model.setSelected (true);
        ASSERT_TRUE (model.waitForTables (300000)) << rate;

        std::vector<float> l ((size_t) rate / 5, 0.0f), r = l;
        runStereo (model, l, r);
        EXPECT_LT (20.0 * std::log10 (std::max (peak (l, 0, l.size()), peak (r, 0, r.size())) + 1e-30), -80.0) << rate;

        // A D6 a little sharp, with its first harmonics, driven into the clipping tubes: the
        // harmonics above half the rate are filtered at the tubes' four-fold rate instead of
        // folding back under the band a cabinet passes (clipped this hard at the plain rate, they
        // came back 26 dB under the strongest line), and V2b's near-square output is applied
        // through its antiderivative, so that its harmonics 150 and up (past the four-fold rate)
        // do not fold back 67 Hz beside every partial (40 dB under the strongest line when V2b
        // was read sample by sample).
        const double hz = 1175.55;
        const auto n = (size_t) rate + 32768;
        std::vector<float> x (n);
        for (size_t i = 0; i < n; ++i)
        {
            const double t = (double) i / rate;
            x[i] = (float) (0.1 * std::sin (twoPi * hz * t) + 0.05 * std::sin (2.0 * twoPi * hz * t + 0.4)
                            + 0.03 * std::sin (3.0 * twoPi * hz * t + 1.1));
        }
        auto y = x;
        runStereo (model, x, y);
        const auto lines = ORVOSoundFigures::nonHarmonicLines ({ x, (double) rate }, hz, 0.0, 0.5, 15, 0.005, 8000.0);
        EXPECT_LT (lines.strongestDb, -65.0) << rate << ": a line at " << lines.strongestHz << " Hz";
    }
}

TEST (AmpDouble, ANewModelOnAnOnDemandCacheReadsNoTable)
{
    // An instance whose stage never plays this model pays for none of its tables.
    const auto folder = TempRoot::get().getChildFile ("double-on-demand");
    folder.deleteRecursively();
    auto cache = std::make_shared<QNTriodeTableCache> (folder);
    cache->setOnDemand (true);
    QNZuvazaAmpDouble model (cache);
    model.setSampleRate (48000.0f);
    EXPECT_TRUE (cache->waitUntilIdle (0));
    const auto c = cache->counters();
    EXPECT_EQ (c.loaded + c.built + c.written, 0);
    EXPECT_FALSE (folder.exists());
}

TEST (AmpDouble, RowsReachTheModel)
{
    QNGParameterList list { nullptr, nullptr, nullptr };
    QNGDspSettings settings (list);
    QNZuvazaAmpModule stage (&settings);
    QNGAmpStageHandlers handlers (list, stage);
    handlers.registerHandlers();
    list.prepared = 1;
    auto set = [&] (QNGRow row, float value)
    {
        QNGParameterList::ScopedAudioCallback audio (list);
        list.setParameter (row, value);
    };
    auto& model = stage.ampDouble;
    set (QNGRow::ampDoubleChannelIndex, 0.0f);
    EXPECT_EQ (model.getChannelIndex(), 0);
    struct Row
    {
        QNGRow row;
        int channel;
        QNZuvazaAmpDouble::Knob knob;
    };
    using K = DualRectifierChannel;
    const Row rows[] = { { QNGRow::ampDoubleCh1Gain, 0, K::gainKnob },     { QNGRow::ampDoubleCh2Gain, 1, K::gainKnob },   { QNGRow::ampDoubleCh3Gain, 2, K::gainKnob },
                         { QNGRow::ampDoubleCh1Master, 0, K::masterKnob },   { QNGRow::ampDoubleCh2Master, 1, K::masterKnob }, { QNGRow::ampDoubleCh3Master, 2, K::masterKnob },
                         { QNGRow::ampDoubleCh1Bass, 0, K::bassKnob },     { QNGRow::ampDoubleCh2Bass, 1, K::bassKnob },   { QNGRow::ampDoubleCh3Bass, 2, K::bassKnob },
                         { QNGRow::ampDoubleCh1Mid, 0, K::midKnob },      { QNGRow::ampDoubleCh2Mid, 1, K::midKnob },    { QNGRow::ampDoubleCh3Mid, 2, K::midKnob },
                         { QNGRow::ampDoubleCh1Treble, 0, K::trebleKnob },   { QNGRow::ampDoubleCh2Treble, 1, K::trebleKnob }, { QNGRow::ampDoubleCh3Treble, 2, K::trebleKnob },
                         { QNGRow::ampDoubleCh1Presence, 0, K::presenceKnob }, { QNGRow::ampDoubleCh2Presence, 1, K::presenceKnob }, { QNGRow::ampDoubleCh3Presence, 2, K::presenceKnob } };
    float v = 0.5f;
    for (const auto& r : rows)
    {
        v += 0.5f;
        set (r.row, v);
        EXPECT_EQ (model.getKnob (r.channel, r.knob), v) << r.row;
        EXPECT_EQ (model.channel (r.channel).knob (r.knob).getValue(), v) << r.row;
    }
    set (QNGRow::ampDoubleCh1Mode, 1.0f);
    set (QNGRow::ampDoubleCh2Mode, 2.0f);
    set (QNGRow::ampDoubleCh3Mode, 1.0f);
    EXPECT_EQ (model.channel (0).getMode(), 1);
    EXPECT_EQ (model.channel (1).getMode(), 2);
    EXPECT_EQ (model.channel (2).getMode(), 1);

    // The pedal rows act only while this model is the stage's amplifier.
    set (QNGRow::ampDoublePreODEnabled, 1.0f);
    EXPECT_FALSE (stage.pedalModule.isEnabled());
    set (QNGRow::ampTypeIndex, 5.0f);
    set (QNGRow::ampDoublePreODType, 3.0f);
    set (QNGRow::ampDoublePreODEnabled, 1.0f);
    EXPECT_TRUE (stage.pedalModule.isEnabled());
    EXPECT_EQ (stage.pedalModule.getSelectedPedal(), 3);
}

TEST (AmpDouble, SettingsFromAnotherThreadWhileProcessing)
{
    QNZuvazaAmpDouble model (nullptr);
    model.setSampleRate (48000.0f);
    std::atomic<bool> done { false };
    std::thread control ([&] {
        for (int k = 0; k < 200 && ! done.load(); ++k)
        {
            model.setKnob (k % 3, (QNZuvazaAmpDouble::Knob) (k % 6), (float) (k % 11));
            model.setMode (k % 3, (float) (k % 3));
            if (k % 40 == 0)
                model.setChannelIndex ((float) ((k / 40) % 3));
        }
    });
    std::vector<float> l (256), r (256);
    for (int b = 0; b < 60; ++b)
    {
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = r[i] = 0.1f * std::sin (0.06f * (float) (b * 256 + (int) i));
        float* io[2] = { l.data(), r.data() };
        model.process (256, io);
        for (float s : l)
            ASSERT_TRUE (std::isfinite (s));
    }
    done = true;
    control.join();
}

TEST (AmpDouble, ChannelsBuiltAtTheFirstRatePlayAsChannelsBuiltUpFront)
{
    // A model whose channels wait for the rate, first played mid-phrase with
    // its settings moved while it plays, against one built at construction.
    for (float rate : { 44100.0f, 48000.0f })
    {
        QNZuvazaAmpDouble upFront (nullptr), atFirstRate (nullptr, QNZuvazaAmpDouble::Build::atFirstRate);
        EXPECT_TRUE (upFront.isBuilt());
        EXPECT_FALSE (atFirstRate.isBuilt());
        upFront.setSampleRate (rate);
        atFirstRate.setSampleRate (rate);
        ASSERT_TRUE (atFirstRate.isBuilt());

        std::vector<float> out[2];
        for (auto* model : { &upFront, &atFirstRate })
        {
            auto& o = out[model == &upFront ? 0 : 1];
            for (int b = 0; b < 48; ++b)
            {
                if (b == 16)
                {
                    model->setKnob (2, QNZuvazaAmpDouble::Knob::gainKnob, 7.5f);
                    model->setMode (1, 2.0f);
                    model->setChannelIndex (1.0f);
                }
                std::vector<float> l (256), r (256);
                for (size_t i = 0; i < l.size(); ++i)
                    l[i] = r[i] = 0.2f * std::sin (0.05f * (float) (b * 256 + (int) i));
                float* io[2] = { l.data(), r.data() };
                model->process (256, io);
                o.insert (o.end(), l.begin(), l.end());
                o.insert (o.end(), r.begin(), r.end());
            }
        }
        EXPECT_EQ (out[0], out[1]) << "at " << rate;
    }

    // A stage that builds its model at the first rate does so at the rate it
    // starts with as well.
    QNZuvazaAmpModule stage (nullptr, QNZuvazaAmpDouble::Build::atFirstRate);
    EXPECT_FALSE (stage.ampDouble.isBuilt());
    stage.setSampleRate (44100.0f);
    EXPECT_TRUE (stage.ampDouble.isBuilt());
}

TEST (AmpDouble, ChannelsBuiltWhenSelectedPlayAsChannelsBuiltAtTheRate)
{
    // A model that is not selected at the rate builds nothing; the first block
    // that plays it is silent and asks for the channels, which then play as a
    // model built at the rate with the same settings would, settings moved
    // while unbuilt included.
    QNZuvazaAmpDouble atRate (nullptr, QNZuvazaAmpDouble::Build::atFirstRate),
        whenSelected (nullptr, QNZuvazaAmpDouble::Build::whenSelected);
    EXPECT_FALSE (whenSelected.waitForBuild (0)) << "no builder before the rate";
    for (auto* model : { &atRate, &whenSelected })
    {
        model->setKnob (1, QNZuvazaAmpDouble::Knob::gainKnob, 3.0f);
        model->setSampleRate (48000.0f);
        model->setMode (1, 1.0f);
        model->setChannelIndex (1.0f);
    }
    EXPECT_TRUE (atRate.isBuilt());
    EXPECT_FALSE (whenSelected.isBuilt());

    auto block = [] (QNZuvazaAmpDouble& model, int b)
    {
        std::vector<float> l (256), r (256);
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = r[i] = 0.2f * std::sin (0.05f * (float) (b * 256 + (int) i));
        float* io[2] = { l.data(), r.data() };
        model.process (256, io);
        l.insert (l.end(), r.begin(), r.end());
        return l;
    };
    EXPECT_EQ (block (whenSelected, 0), std::vector<float> (512, 0.0f));
    ASSERT_TRUE (whenSelected.waitForBuild (120000));
    for (int b = 1; b < 24; ++b)
        ASSERT_EQ (block (whenSelected, b), block (atRate, b)) << "block " << b;

    // A stage builds it at the rate when the stored model is it, and only then.
    for (int model : { 0, 5 })
    {
        StoredAmpModel settings;
        settings.model = model;
        QNZuvazaAmpModule stage (&settings, QNZuvazaAmpDouble::Build::whenSelected);
        stage.setSampleRate (48000.0f);
        EXPECT_EQ (stage.ampDouble.isBuilt(), model == 5) << model;
    }
}

TEST (AmpDouble, V2bThroughItsAntiderivativeFollowsTheCurve)
{
    const auto& curve = DualRectifierCh2Ch3Common::curveV2b();
    auto exact = [] (double x) { return (double) DualRectifierCh2Ch3Common::plateV2b (DualRectifierCh2Ch3Common::shapeV2b ((float) x)); };
    // A slow sweep over the whole swing and past both ends: each output is the curve at the
    // middle of its step, to within the grid's millivolts; the first sample is the curve itself.
    std::vector<float> x;
    for (double v = -130.0; v < 12.0; v += 0.0007)
        x.push_back ((float) v);
    auto y = x;
    AntiderivativeCurve::State state;
    curve.process ((int) y.size(), y.data(), state);
    EXPECT_NEAR (y[0], exact (x[0]), 1e-3);
    double worst = 0.0;
    for (size_t i = 1; i < x.size(); ++i)
        worst = std::max (worst, std::abs (y[i] - exact (0.5 * ((double) x[i - 1] + x[i]))));
    EXPECT_LT (worst, 0.05);

    // Held inputs (the core at rest) come out as the curve's own value, whatever came before.
    for (float held : { -60.0f, -3.0f, 0.0f, 2.5f, 50.0f })
    {
        std::vector<float> h (64, held);
        curve.process ((int) h.size(), h.data(), state);
        EXPECT_NEAR (h.back(), exact (held), 1e-3) << held;
    }
}

TEST (AmpDouble, StageCurvesOverABlockGiveTheirSampleBySampleValues)
{
    // The block forms (four samples at a time where the processor allows) against the
    // curves a sample at a time, bit for bit: every branch of both curves, both ends of
    // their tables, signed zeros, non-finite values, and a block whose length leaves a tail.
    std::vector<float> x { 0.0f, -0.0f, -30.0f, -30.0001f, 20.0f, 20.0001f, -70.0f, -70.0001f, 1.0e6f, -1.0e6f,
                           std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity() };
    for (double v = -240.0; v < 240.0; v += 0.4871)
        x.push_back ((float) v);
    ASSERT_NE (x.size() % 4, 0u);
    auto bitsOf = [] (float f)
    {
        std::uint32_t b;
        std::memcpy (&b, &f, sizeof b);
        return b;
    };
    Ch3V1a v1a (192000.0f);
    Ch3V2a v2a (192000.0f);
    auto first = x, second = x;
    v1a.shapeBlock ((int) first.size(), first.data());
    v2a.shapeBlock ((int) second.size(), second.data());
    for (size_t i = 0; i < x.size(); ++i)
    {
        EXPECT_EQ (bitsOf (first[i]), bitsOf (v1a.outputSample ((double) x[i]))) << "V1a at " << x[i];
        EXPECT_EQ (bitsOf (second[i]), bitsOf (v2a.outputSample ((double) x[i]))) << "V2a at " << x[i];
    }

    // V2b's antiderivative over a block against the same curve fed one sample per call:
    // steps long and short (held inputs take the curve at the step's middle), past both
    // ends of the table, and a non-finite input last.
    std::vector<float> in;
    for (int i = 0; i < 301; ++i)
        in.push_back ((float) (120.0 * std::sin (0.05 * i)));
    in.insert (in.end(), 9, 2.5f);
    in.insert (in.end(), { 3.5f, 3.50001f, -150.0f, 40.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 2.0f });
    const auto& curve = DualRectifierCh2Ch3Common::curveV2b();
    AntiderivativeCurve::State whole, single;
    auto block = in, one = in;
    curve.process ((int) block.size(), block.data(), whole);
    for (auto& v : one)
        curve.process (1, &v, single);
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_EQ (bitsOf (block[i]), bitsOf (one[i])) << "V2b sample " << i;
}

TEST (AmpDouble, DrivenNetworksOnTheirMapsFollowTheWalk)
{
    // The master network on its maps against a walk up and down its tree, sample by
    // sample: the same samples to within float rounding, and the tree left where the walk
    // leaves it. Cut into other blocks, the maps give the same samples bit for bit.
    std::vector<float> x (1500);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) (40.0 * std::sin (0.031 * (double) i) + 15.0 * std::sin (0.57 * (double) i));
    Ch3MasterModern walked (48000.0f), mapped (48000.0f), pieces (48000.0f);
    auto expected = x, y = x, z = x;
    {
        IdealVoltageSource* sources[1] = { &walked.src };
        decltype (walked.P.get()) trees[1] = { walked.P.get() };
        float* io[1] = { expected.data() };
        wdfRunDriven<double> (sources, trees, (int) expected.size(), io, [] (float v) { return (double) v; },
                              [] (const auto& t, double) { return -t.right.left.voltage(); });
    }
    mapped.process ((int) y.size(), y.data());
    double peak = 0.0, worst = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        peak = std::max (peak, std::abs ((double) expected[i]));
        worst = std::max (worst, std::abs ((double) y[i] - expected[i]));
    }
    EXPECT_GT (peak, 1.0);
    EXPECT_LE (worst, peak * 1.0e-6);
    auto wavesOf = [] (const Ch3MasterModern& m)
    {
        return std::vector<double> { m.Cp->a, m.Cp->b, m.Cm->a, m.Cm->b, m.Rp->a, m.Rm->a, m.Rmc->a, m.P->a, m.P->b };
    };
    const auto w = wavesOf (walked), m = wavesOf (mapped);
    for (size_t k = 0; k < w.size(); ++k)
        EXPECT_NEAR (m[k], w[k], 1.0e-9 * (1.0 + std::abs (w[k]))) << "wave " << k;

    for (size_t done = 0, k = 0; done < z.size(); ++k)
    {
        const int n = (int) std::min<size_t> (k % 3 == 0 ? 77 : k % 3 == 1 ? 256 : 1, z.size() - done);
        pieces.process (n, z.data() + done);
        done += (size_t) n;
    }
    EXPECT_EQ (z, y);
}

TEST (AmpDouble, WideMapsLoopsGiveTheMapsOwnSamples)
{
    // Where the wide loop runs: a network's samples through it against its maps stepped
    // a sample at a time, and channel 2's tone stack, master network and DC blocker in
    // one loop against the three one after another, bit for bit, over blocks of several
    // lengths (one shorter than the loop's chunk, one longer), the trees left alike.
    if (! WDFAffineBlock::available())
        GTEST_SKIP() << "no wide loop on this processor";
    std::vector<float> x (700);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) (213.0 + 60.0 * std::sin (0.021 * (double) i) + 25.0 * std::sin (0.73 * (double) i));

    {
        Ch3MasterModern m (48000.0f);
        Ch3MasterModern::MonoBlock b;
        m.beginMono (b);
        const auto& map = m.monoMaps();
        ASSERT_EQ (map.wide.states, 2);
        alignas (64) double lanes[WDFAffineBlock::lanes], last[WDFAffineBlock::lanes];
        b.toLanes (lanes, last);
        std::vector<double> u (x.size());
        for (size_t i = 0; i < x.size(); ++i)
            u[i] = (double) x[i] - 213.0;
        std::vector<float> wide (x.size());
        map.wide.run (lanes, last, u.data(), wide.data(), (int) x.size());
        auto states = b.x;
        for (size_t i = 0; i < x.size(); ++i)
        {
            ASSERT_EQ (wide[i], (float) map.outputOf (states, u[i])) << "sample " << i;
            states = map.step (states, u[i]);
        }
        for (int s = 0; s < 2; ++s)
            EXPECT_EQ (lanes[s], states[(size_t) s]) << "state " << s;
    }

    Ch3ToneStack<true> stackA (48000.0f), stackB (48000.0f);
    Ch3MasterModern masterA (48000.0f), masterB (48000.0f);
    DCBlocker blockerA (48000.0f), blockerB (48000.0f);
    auto y = x, z = x;
    for (size_t done = 0, k = 0; done < x.size(); ++k)
    {
        const int n = (int) std::min<size_t> (k % 2 == 0 ? 37 : 300, x.size() - done);
        stackA.process (n, y.data() + done);
        masterA.process (n, y.data() + done);
        blockerA.process (n, y.data() + done);

        Ch3ToneStack<true>::MonoBlock first;
        Ch3MasterModern::MonoBlock second;
        stackB.beginMono (first);
        masterB.beginMono (second);
        WDFAffineBlock::Part a, b;
        a.maps = &stackB.monoMaps().wide;
        a.offset = Ch3ToneStack<true>::inputRest;
        b.maps = &masterB.monoMaps().wide;
        first.toLanes (a.x, a.before);
        second.toLanes (b.x, b.before);
        ASSERT_TRUE (WDFAffineBlock::runCascade (a, b, blockerB.r, blockerB.x1, blockerB.y1, z.data() + done, n));
        first.fromLanes (a.x, a.before, a.input);
        second.fromLanes (b.x, b.before, b.input);
        stackB.finishMono (first);
        masterB.finishMono (second);
        done += (size_t) n;
    }
    EXPECT_EQ (z, y);
    const std::vector<double> wavesA { masterA.Cp->a, masterA.Cp->b, masterA.Cm->a, masterA.P->a, masterA.P->b,
                                       stackA.C1->a, stackA.Sall->a, stackA.Sall->b, stackA.Vsrc.E2, blockerA.x1, blockerA.y1 };
    const std::vector<double> wavesB { masterB.Cp->a, masterB.Cp->b, masterB.Cm->a, masterB.P->a, masterB.P->b,
                                       stackB.C1->a, stackB.Sall->a, stackB.Sall->b, stackB.Vsrc.E2, blockerB.x1, blockerB.y1 };
    EXPECT_EQ (wavesB, wavesA);
}

TEST (AmpDouble, AMonoBlockBetweenStereoOnesLeavesTheRightChannelWhereItWas)
{
    // Channels 2 and 3 play a stereo source whose channels are the same (the left
    // channel alone runs them), then a mono block, then a source whose channels differ:
    // the left channel plays as an instance that heard all of it, the right one as an
    // instance that heard the stereo parts only.
    for (const auto& c : allModes)
    {
        if (c.channel == 0)
            continue;
        SCOPED_TRACE (c.name);
        auto [stereo, left, right] = makeStereoAndAlone (c);
        auto l = sine (1280, 440.0, 48000.0, 0.2), r = sine (1280, 1234.5, 48000.0, 0.05);
        std::copy (l.begin(), l.begin() + 512, r.begin());
        auto l1 = l, r1 = r;
        for (size_t done = 0; done < l.size(); done += 256)
        {
            if (done == 512)
                stereo->process (256, l.data() + done);
            else
            {
                float* io[2] = { l.data() + done, r.data() + done };
                stereo->process (256, io);
                right->process (256, r1.data() + done);
            }
            left->process (256, l1.data() + done);
        }
        ASSERT_EQ (l, l1);
        ASSERT_TRUE (std::equal (r.begin(), r.begin() + 512, r1.begin()));
        ASSERT_TRUE (std::equal (r.begin() + 768, r.end(), r1.begin() + 768));
    }
}
