// The clipper models, the multiband distortion, the volume knob and the
// bass-boost core.

#include <gtest/gtest.h>

#include "ANModel.h"
#include "BassBoostCore.h"
#include "Butterworth.h"
#include "CMHKModel.h"
#include "CMHKModelARSmooth.h"
#include "CMModel.h"
#include "CMModelARSmooth.h"
#include "MultiBandDist.h"
#include "QNFastMath.h"
#include "QNZuvazaAmpJC120.h"
#include "TarelModel.h"
#include "VolumeControl.h"
#include "support/ReferenceARSmooth.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Its own namespace: helpers named as in other amplifier tests compile in one
// batch with them.
namespace clipper_tests
{

namespace
{
constexpr double twoPi = 6.283185307179586;

std::vector<float> sine (int n, double hz, double rate, float amplitude)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = amplitude * (float) std::sin (twoPi * hz * i / rate);
    return v;
}

/** Runs a mono block in pieces of at most 512 samples. */
void run (AmpProcessor& block, std::vector<float>& x)
{
    for (size_t done = 0; done < x.size(); done += 512)
        block.process ((int) std::min<size_t> (512, x.size() - done), x.data() + done);
}

double db (double g) { return 20.0 * std::log10 (g); }
} // namespace

TEST (Clippers, CurveClipperMapsLevelsThroughItsTable)
{
    CMModel clipper (-3.0f);
    std::vector<float> x { 1.0f, -2.0f, 0.0005f, -0.0005f, 0.0f };
    clipper.process ((int) x.size(), x.data());
    EXPECT_FLOAT_EQ (x[0], 0.7079458f);
    EXPECT_FLOAT_EQ (x[1], -0.7079458f);
    EXPECT_EQ (x[2], 0.0005f);
    EXPECT_EQ (x[3], -0.0005f);
    EXPECT_EQ (x[4], 0.0f);

    // The table: unity up to t - 30 dB, the ceiling at 0 dB, t/8 dB at the knee's middle.
    for (float t : { -3.0f, -9.0f, -18.0f })
    {
        CMModel c (t);
        SCOPED_TRACE (t);
        EXPECT_NEAR (c.curveGainAt (-59.9), 1.0, 1e-6);
        EXPECT_NEAR (c.curveGainAt (t - 30.0), 1.0, 1e-6);
        EXPECT_NEAR (db (c.curveGainAt (0.0)), t, 0.01);
        EXPECT_NEAR (db (c.curveGainAt (0.875 * t - 3.75)), t / 8.0, 0.01);
    }
}

TEST (Clippers, CurveClipperAtOrAboveZeroDbIsBypassedAndCanComeBack)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> dist (-4.0f, 4.0f);
    std::vector<float> in (2000);
    for (auto& v : in)
        v = dist (random);

    CMModel identity (0.0f);
    auto x = in;
    run (identity, x);
    EXPECT_EQ (x, in) << "bit-exact";

    CMModel c (-6.0f);
    c.setThreshold (0.0f);
    x = in;
    run (c, x);
    EXPECT_EQ (x, in);

    c.setThreshold (-3.0f);
    std::vector<float> one { 1.0f };
    c.process (1, one.data());
    EXPECT_FLOAT_EQ (one[0], 0.7079458f);

    // A smoothed clipper built at 0 dB has no table: its curve reads unity.
    CMModelARSmooth smooth (0.0f, 0.1f, 0.2f, 20000.0f);
    smooth.lowPassOn = false;
    auto quiet = sine (1000, 440.0, 44100.0, 0.5f);
    const auto before = quiet;
    run (smooth, quiet);
    EXPECT_EQ (quiet, before);
}

TEST (Clippers, SmoothedCurveClipperDecaysByItsReleaseAndKeepsSilence)
{
    CMModelARSmooth c (-9.0f, 0.1f, 0.2f, 15000.0f);
    std::vector<float> x (600, 0.0f);
    x[0] = 0.9f;
    c.envelope[0] = 0.0;
    c.lowPassOn = false;
    c.process (1, x.data());
    const double e1 = c.envelope[0];
    std::vector<float> zeros (100, 0.0f);
    c.process (100, zeros.data());
    for (float v : zeros)
        EXPECT_EQ (v, 0.0f);
    EXPECT_NEAR (c.envelope[0], e1 * std::pow (1.0 - c.detector.releaseCoefficient(), 100), 1e-12);
}

namespace
{
/** A tone at peak level `amplitude`: struck, decaying by 60 dB, then silent. */
std::vector<float> struckTone (int n, double hz, double rate, double amplitude, double phase)
{
    std::vector<float> v ((size_t) n, 0.0f);
    const int sounding = n * 3 / 4;
    for (int i = 0; i < sounding; ++i)
        v[(size_t) i] = (float) (amplitude * std::pow (0.001, (double) i / sounding) * std::sin (twoPi * hz * i / rate + phase));
    return v;
}
} // namespace

TEST (Clippers, SmoothedCurveClipperMatchesTheSampleBySampleForm)
{
    // Thresholds: the tweed head's (-3 dB), deeper ones, and 0 dB (no table).
    for (float threshold : { -3.0f, -9.0f, -20.0f, 0.0f })
        for (double rate : { 44100.0, 48000.0, 96000.0 })
            for (double levelDb = -90.0; levelDb <= 12.0; levelDb += 6.0)
            {
                SCOPED_TRACE (testing::Message() << threshold << " dB, " << rate << " Hz, " << levelDb << " dBFS");
                CMModelARSmooth fast (threshold, 0.1f, 0.2f, 15000.0f);
                ReferenceARSmooth reference (threshold, 0.1f, 0.2f, 15000.0f);
                fast.setSampleRate ((float) rate);
                reference.setSampleRate ((float) rate);
                const int n = (int) (rate / 4);
                const double amplitude = std::pow (10.0, levelDb / 20.0);
                auto fl = struckTone (n, 220.0, rate, amplitude, 0.0), fr = struckTone (n, 330.0, rate, amplitude, 1.0);
                auto rl = fl, rr = fr;
                // Uneven blocks so the chunks inside a block fall everywhere.
                for (int done = 0, b = 0; done < n; ++b)
                {
                    const int count = std::min (b % 2 == 0 ? 256 : 77, n - done);
                    float* f[2] { fl.data() + done, fr.data() + done };
                    float* r[2] { rl.data() + done, rr.data() + done };
                    fast.process (count, f);
                    reference.process (count, r);
                    done += count;
                }
                double worst = 0.0, peak = 0.0;
                for (size_t i = 0; i < (size_t) n; ++i)
                {
                    worst = std::max ({ worst, std::abs ((double) fl[i] - rl[i]), std::abs ((double) fr[i] - rr[i]) });
                    peak = std::max ({ peak, std::abs ((double) rl[i]), std::abs ((double) rr[i]) });
                }
                ASSERT_GT (peak, 0.0);
                EXPECT_LE (worst, peak * 1.0e-5) << "difference " << db (worst / peak) << " dB";
                EXPECT_EQ (fast.envelope[0], reference.envelope[0]);
                EXPECT_EQ (fast.envelope[1], reference.envelope[1]);
            }
}

TEST (Clippers, TwoBandsOfCurveClippersInOneVectorEqualEachAlone)
{
    // Different thresholds and times in the two lanes, quiet to past full
    // scale, in uneven blocks: every sample and envelope as from each band's
    // own call; with a limiter on a third band in the same loop, its threshold
    // ramping half-way, the same for it too.
    for (bool withLimiter : { false, true })
        for (double levelDb : { -40.0, -6.0, 12.0 })
        {
            SCOPED_TRACE (testing::Message() << levelDb << " dBFS" << (withLimiter ? ", limiter beside" : ""));
            CMModelARSmooth first (-18.0f, 0.016f, 0.16f, 9000.0f), second (-9.0f, 0.02f, 0.2f, 9000.0f);
            CMModelARSmooth firstAlone (-18.0f, 0.016f, 0.16f, 9000.0f), secondAlone (-9.0f, 0.02f, 0.2f, 9000.0f);
            CMHKModelARSmooth limiter (-18.0f, 0.01f, 0.1f, true, 3000.0f), limiterAlone (-18.0f, 0.01f, 0.1f, true, 3000.0f);
            for (auto* m : std::initializer_list<AmpProcessor*> { &first, &second, &firstAlone, &secondAlone, &limiter, &limiterAlone })
                m->setSampleRate (192000.0f);
            const int n = 20000;
            const double amplitude = std::pow (10.0, levelDb / 20.0);
            auto a = struckTone (n, 440.0, 192000.0, amplitude, 0.0), b = struckTone (n, 2500.0, 192000.0, amplitude, 1.0);
            auto c = struckTone (n, 150.0, 192000.0, amplitude, 2.0);
            auto aAlone = a, bAlone = b, cAlone = c;
            for (int done = 0, k = 0; done < n; ++k)
            {
                const int count = std::min (k % 2 == 0 ? 512 : 93, n - done);
                if (k == 20)
                    for (auto* m : { &limiter, &limiterAlone })
                        m->setThreshold (-6.0f);
                float* pa[1] { aAlone.data() + done };
                float* pb[1] { bAlone.data() + done };
                firstAlone.processUnsmoothed (count, pa, 1);
                secondAlone.processUnsmoothed (count, pb, 1);
                if (withLimiter)
                {
                    CMModelARSmooth::processUnsmoothedPair (first, second, count, a.data() + done, b.data() + done,
                                                            &limiter, c.data() + done);
                    float* pc[1] { cAlone.data() + done };
                    limiterAlone.processUnsmoothed (count, pc, 1);
                }
                else
                    CMModelARSmooth::processUnsmoothedPair (first, second, count, a.data() + done, b.data() + done);
                done += count;
            }
            EXPECT_EQ (a, aAlone);
            EXPECT_EQ (b, bAlone);
            EXPECT_EQ (c, cAlone);
            EXPECT_EQ (first.envelope[0], firstAlone.envelope[0]);
            EXPECT_EQ (second.envelope[0], secondAlone.envelope[0]);
            EXPECT_EQ (limiter.envelope[0], limiterAlone.envelope[0]);
            EXPECT_EQ (limiter.threshold.getCurrentValue(), limiterAlone.threshold.getCurrentValue());
            EXPECT_NE (a, struckTone (n, 440.0, 192000.0, amplitude, 0.0)) << "the clipper acted";
            if (withLimiter && levelDb > -40.0)
            {
                EXPECT_NE (c, struckTone (n, 150.0, 192000.0, amplitude, 2.0)) << "the limiter acted";
            }
        }
}

TEST (Clippers, SmoothedClipperInOneLoopEqualsItsTwoPasses)
{
    // The envelopes and the smoothing low-pass in one loop, one channel or
    // two, quiet to past full scale, in uneven blocks, the low-pass's
    // frequency changed part-way (its glide takes the two passes): every
    // sample and envelope as from the clipper's own pass followed by the
    // low-pass's.
    for (int channels : { 1, 2 })
        for (double levelDb : { -40.0, -6.0, 12.0 })
        {
            SCOPED_TRACE (testing::Message() << channels << " channels, " << levelDb << " dBFS");
            CMModelARSmooth oneLoop (-3.0f, 0.1f, 0.2f, 15000.0f), twoPasses (-3.0f, 0.1f, 0.2f, 15000.0f);
            for (auto* m : { &oneLoop, &twoPasses })
                m->setSampleRate (384000.0f);
            const int n = 60000;
            const double amplitude = std::pow (10.0, levelDb / 20.0);
            const std::vector<float> dry[2] = { struckTone (n, 440.0, 384000.0, amplitude, 0.0),
                                                struckTone (n, 660.0, 384000.0, 0.5 * amplitude, 1.0) };
            std::vector<float> a[2] = { dry[0], dry[1] }, b[2] = { dry[0], dry[1] };
            int glidingBlocks = 0;
            for (int done = 0, k = 0; done < n; ++k)
            {
                const int count = std::min (k % 3 == 0 ? 2048 : (k % 3 == 1 ? 93 : 64), n - done);
                if (k == 6)
                    for (auto* m : { &oneLoop, &twoPasses })
                        m->lowPass.changeFreq (9000.0f);
                float* pa[2] { a[0].data() + done, a[1].data() + done };
                float* pb[2] { b[0].data() + done, b[1].data() + done };
                if (! oneLoop.processSmoothed (count, pa, channels))
                {
                    ++glidingBlocks;
                    oneLoop.processUnsmoothed (count, pa, channels);
                    if (channels == 1)
                        oneLoop.lowPass.process (count, pa[0]);
                    else
                        oneLoop.lowPass.process (count, pa);
                }
                twoPasses.processUnsmoothed (count, pb, channels);
                if (channels == 1)
                    twoPasses.lowPass.process (count, pb[0]);
                else
                    twoPasses.lowPass.process (count, pb);
                done += count;
            }
            for (int c = 0; c < channels; ++c)
            {
                EXPECT_EQ (a[c], b[c]) << "channel " << c;
                EXPECT_EQ (oneLoop.envelope[c], twoPasses.envelope[c]) << "channel " << c;
                EXPECT_NE (a[c], dry[c]) << "the clipper and the low-pass acted on channel " << c;
            }
            EXPECT_GT (glidingBlocks, 0);
            EXPECT_LT (glidingBlocks, 20) << "the low-pass settled again";
        }
}

TEST (Clippers, StereoCurveClipperEqualsEachChannelAlone)
{
    // A mono source in both channels is clipped once and copied: with the
    // channels the same throughout, the same only later (the envelopes still
    // apart), or the same first and apart later, every sample and envelope is
    // what each channel's own clipper gives.
    enum Kind { same, sameLater, apartLater };
    for (Kind kind : { same, sameLater, apartLater })
        for (double levelDb : { -6.0, 12.0 })
        {
            SCOPED_TRACE (testing::Message() << "kind " << (int) kind << ", " << levelDb << " dBFS");
            CMModelARSmooth stereo (-9.0f, 0.1f, 0.2f, 15000.0f), left (-9.0f, 0.1f, 0.2f, 15000.0f),
                right (-9.0f, 0.1f, 0.2f, 15000.0f);
            for (auto* m : { &stereo, &left, &right })
                m->setSampleRate (96000.0f);
            const int n = 24000, half = n / 2;
            const double amplitude = std::pow (10.0, levelDb / 20.0);
            auto l = struckTone (n, 220.0, 96000.0, amplitude, 0.0), r = l;
            const auto other = struckTone (n, 330.0, 96000.0, 0.5 * amplitude, 1.0);
            const int from = kind == apartLater ? half : 0, to = kind == sameLater ? half : kind == apartLater ? n : 0;
            std::copy (other.begin() + from, other.begin() + to, r.begin() + from);
            auto lAlone = l, rAlone = r;
            for (int done = 0, k = 0; done < n; ++k)
            {
                const int count = std::min (k % 2 == 0 ? 512 : 93, n - done);
                float* both[2] { l.data() + done, r.data() + done };
                float* pl[1] { lAlone.data() + done };
                float* pr[1] { rAlone.data() + done };
                stereo.processUnsmoothed (count, both, 2);
                left.processUnsmoothed (count, pl, 1);
                right.processUnsmoothed (count, pr, 1);
                done += count;
            }
            EXPECT_EQ (l, lAlone);
            EXPECT_EQ (r, rAlone);
            EXPECT_EQ (stereo.envelope[0], left.envelope[0]);
            EXPECT_EQ (stereo.envelope[1], right.envelope[0]);
            EXPECT_NE (l, struckTone (n, 220.0, 96000.0, amplitude, 0.0)) << "the clipper acted";
        }
}

TEST (Clippers, HardClippersAndTheirRamps)
{
    CMHKModel hard (-9.0f);
    auto x = sine (4410, 100.0, 44100.0, 1.0f);
    run (hard, x);
    EXPECT_FLOAT_EQ (*std::max_element (x.begin(), x.end()), 0.35481337f);
    EXPECT_FLOAT_EQ (*std::min_element (x.begin(), x.end()), -0.35481337f);

    // Never given a rate, the limiter ramps from 0 dB to its threshold in exactly 8820 samples.
    CMHKModelARSmooth limiter (-9.0f, 0.02f, 0.2f, false, 9000.0f);
    std::vector<float> ones (8819, 1.0f);
    run (limiter, ones);
    EXPECT_GT (limiter.threshold.getCurrentValue(), 0.3548134f);
    EXPECT_LT (ones.back(), 0.36f) << "the limiter follows the ramp";
    limiter.process (1, ones.data());
    EXPECT_FLOAT_EQ (limiter.threshold.getCurrentValue(), 0.35481337f);

    // A rate completes the ramp at once.
    CMHKModelARSmooth rated (-9.0f, 0.02f, 0.2f, false, 9000.0f);
    rated.setSampleRate (48000.0f);
    std::vector<float> more (1, 1.0f);
    run (rated, more);
    EXPECT_FLOAT_EQ (rated.threshold.getCurrentValue(), 0.35481337f);
}

TEST (Clippers, SoftClipperCurves)
{
    const struct { float d, gain; } drives[] = { { 0.0f, 0.988592f }, { 0.3f, 4.7292f }, { 0.8f, 64.23f },
                                                 { 1.0f, 182.359f }, { 2.0f, 33638.0f } };
    for (const auto& row : drives)
    {
        TarelModel t;
        t.setDist (row.d);
        EXPECT_NEAR (t.getDriveGain() / row.gain, 1.0f, 1e-4f) << row.d;
    }
    EXPECT_NEAR (TarelModel::shape (1.0f), 0.757353f, 1e-5f);

    TarelModel loud;
    loud.setDist (2.0f);
    std::vector<float> x { 1.0f, -1.0f, 1e30f, -INFINITY, INFINITY, NAN, 1e-30f };
    loud.process ((int) x.size(), x.data());
    for (float v : x)
    {
        EXPECT_TRUE (std::isfinite (v));
        EXPECT_LE (std::abs (v), 0.9999f);
    }

    ANModel an;
    std::vector<float> y { 1.0f, -3.0f };
    an.process (2, y.data());
    EXPECT_FLOAT_EQ (y[0], 0.5f);
    EXPECT_FLOAT_EQ (y[1], -0.75f);
}

TEST (Clippers, SoftClipperBlocksStayWithinFloatRoundingOfTheCurve)
{
    // The block path (four samples per vector, a tail of one to three)
    // against the curve evaluated with the library's log2 and exp2 in float,
    // and both against the curve in double: the vector form may differ from
    // the float reference by float rounding only, and is no further from the
    // exact curve than that reference plus an ulp or two.
    std::vector<float> in;
    for (double v = 1.0e-6; v < 1.0e12; v *= 1.0137)
    {
        in.push_back ((float) v);
        in.push_back ((float) -v * 0.77f);
    }
    in.push_back (0.0f);
    in.push_back (-0.0f);
    in.push_back (5.0f); // an odd length: a tail of three
    TarelModel unity;
    unity.setDrive (0.0f, 1.0f);
    auto out = in;
    unity.process ((int) out.size(), out.data());

    double worstToFloat = 0.0, worstToExact = 0.0, referenceToExact = 0.0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const float x = in[i], a = std::abs (x);
        const float u = a > 0.0f ? std::exp2 (2.505f * std::log2 (a)) : 0.0f;
        const float reference = std::clamp (x * std::exp2 (-0.40096232f * std::log2 (1.0f + u)), -0.9999f, 0.9999f);
        const double ud = std::pow ((double) std::abs (x), 2.505);
        const double exact = std::clamp ((double) x / std::pow (1.0 + ud, 0.40096232), -0.9999, 0.9999);
        ASSERT_EQ (out[i], TarelModel::shape (x)) << x;
        if (x == 0.0f)
        {
            ASSERT_EQ (out[i], 0.0f);
            continue;
        }
        worstToFloat = std::max (worstToFloat, std::abs ((double) out[i] / reference - 1.0));
        worstToExact = std::max (worstToExact, std::abs ((double) out[i] / exact - 1.0));
        referenceToExact = std::max (referenceToExact, std::abs ((double) reference / exact - 1.0));
    }
    EXPECT_LT (worstToFloat, 4.0e-6);
    EXPECT_LT (worstToExact, referenceToExact + 2.5e-7);
}

TEST (Clippers, SoftClipperTableStaysOnTheExactCurve)
{
    // The table against the curve in double over its whole range and past
    // both ends, lane by lane equal to its one-sample read (blocks of eight
    // and tails, the drive gain applied first), and the odd inputs held as
    // the series form holds them.
    const TarelCurveTable& table = TarelCurveTable::get();
    std::vector<float> in;
    for (double v = 1.0e-7; v < 1.0e17; v *= 1.00731)
    {
        in.push_back ((float) v);
        in.push_back ((float) -v * 0.93f);
    }
    in.insert (in.end(), { 0.0f, -0.0f, NAN, INFINITY, -INFINITY, 1.0e-41f, 3.0f });
    const float gain = 1.75f;
    TarelModel model;
    model.setDrive (0.0f, gain);
    model.useCurveTable();
    auto out = in;
    for (size_t done = 0, k = 0; done < out.size(); done += 1 + k % 13, ++k)
        model.process ((int) std::min<size_t> (1 + k % 13, out.size() - done), out.data() + done);

    double worst = 0.0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const float x = in[i] * gain;
        ASSERT_EQ (std::bit_cast<std::uint32_t> (out[i]), std::bit_cast<std::uint32_t> (table.shape (x))) << x;
        if (std::isnan (x))
        {
            ASSERT_EQ (out[i], 0.0f);
            continue;
        }
        const double held = std::clamp ((double) x, -1.0e15, 1.0e15);
        const double exact = held / std::pow (1.0 + std::pow (std::abs (held), 2.505), 0.40096232);
        worst = std::max (worst, std::abs (out[i] - exact));
        ASSERT_EQ (std::signbit (out[i]), std::signbit (x)) << x;
    }
    EXPECT_LT (worst, 1.0e-7); // the series form: about 1e-6
    EXPECT_EQ (table.shape (1.0e30f), table.shape (1.0e15f));
}

TEST (Clippers, CurveClipperBlocksEqualTheCurveReadPerSample)
{
    // Levels four at a time, over blocks of odd lengths, mono and stereo,
    // against the level and table read of one sample at a time; the Jazz
    // 120's band clipper reads its table four samples at a time.
    std::mt19937 random (17);
    std::uniform_real_distribution<float> level (-80.0f, 6.0f);
    std::vector<float> x (1031);
    for (auto& v : x)
        v = (random() & 1 ? 1.0f : -1.0f) * std::pow (10.0f, level (random) / 20.0f);
    x[10] = 0.0f;
    x[11] = 1.0e-41f; // subnormal
    x[12] = -1.0f;
    x[13] = 0.001f; // -60 dB
    std::vector<float> reversed (x.rbegin(), x.rend());
    std::unique_ptr<CMModel> clippers[] = { std::make_unique<CMModel> (-9.0f), std::make_unique<GAMP_JC120::BandClipper> (-9.0f),
                                            std::make_unique<GAMP_JC120::BandClipper> (-3.0f) };
    for (auto& clipper : clippers)
    {
        SCOPED_TRACE (clipper->getClipLevel());
        auto y = x, right = reversed, mono = x;
        for (size_t done = 0; done < y.size(); done += 77)
        {
            const int n = (int) std::min<size_t> (77, y.size() - done);
            float* channels[] = { y.data() + done, right.data() + done };
            clipper->process (n, channels);
            clipper->process (n, mono.data() + done);
        }
        const float clip = clipper->getClipLevel();
        auto expected = [&] (float v) {
            const float a = std::abs (v);
            const float db = std::max (-100.0f, a > 0.0f ? QNFastMath::decibels (a) : -100.0f);
            if (db >= 0.0f)
                return v > 0.0f ? clip : -clip;
            if (db > -60.0f)
                return (float) ((double) v * clipper->curveGainAt ((double) db));
            return v;
        };
        for (size_t i = 0; i < x.size(); ++i)
        {
            ASSERT_EQ (y[i], expected (x[i])) << i;
            ASSERT_EQ (mono[i], y[i]) << i;
            ASSERT_EQ (right[i], expected (reversed[i])) << i;
        }
    }
}

//==============================================================================
namespace
{
/** A clipper that leaves the signal alone (its gains still apply). */
struct PassModel : QNAmpCompressorBasic
{
};

/** Gain of a block for a sine at hz, in dB, after settling (over whole periods). */
double responseDb (AmpProcessor& block, double hz, double rate, int settle = 20000)
{
    block.reset();
    const int n = (int) std::llround (std::ceil (hz * 0.25) * rate / hz);
    auto x = sine (settle + n, hz, rate, 0.1f);
    run (block, x);
    double c = 0.0, s = 0.0;
    for (int i = 0; i < n; ++i)
    {
        c += x[(size_t) (settle + i)] * std::cos (twoPi * hz * i / rate);
        s += x[(size_t) (settle + i)] * std::sin (twoPi * hz * i / rate);
    }
    return db (2.0 * std::sqrt (c * c + s * s) / n / 0.1);
}
} // namespace

TEST (MultiBand, BandsAndTheirSum)
{
    const auto in = sine (4000, 300.0, 44100.0, 0.5f);

    MultiBandDist none;
    auto x = in;
    run (none, x);
    EXPECT_EQ (x, in);

    // One band is never filtered, whatever its edges.
    PassModel single;
    MultiBandDist one;
    one.addBandCompressor (&single, 5000.0f, 6000.0f);
    x = in;
    run (one, x);
    EXPECT_EQ (x, in);

    // Two bands with a half-level second band: exactly band1 + 0.5 band2.
    PassModel a, b;
    b.outputGain.setCurrentAndTargetValue (0.5f);
    MultiBandDist two;
    two.addBandCompressor (&a, 20.0f, 1000.0f);
    two.addBandCompressor (&b, 1000.0f, 20000.0f);
    QNAmpFilter lo, hi;
    lo.createBPF (44100.0f, 20.0f, 1000.0f);
    hi.createBPF (44100.0f, 1000.0f, 20000.0f);
    auto noise = in;
    std::mt19937 random (5);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (auto& v : noise)
        v = dist (random);
    auto l = noise, h = noise;
    x = noise;
    run (lo, l);
    run (hi, h);
    run (two, x);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_FLOAT_EQ (x[i], l[i] + 0.5f * h[i]) << i;
}

TEST (MultiBand, BandsRunSideBySideExactlyAsEachFilterAlone)
{
    // Two, three and four pass-through bands (2 to 8 cascades: two, four or
    // eight per loop, odd counts included), mono and stereo,
    // through a rate change whose glides the filters run one by one: the sum
    // equals each band filter run alone, summed in band order.
    const std::vector<std::array<float, 2>> bandSets[] = {
        { { 20.0f, 750.0f }, { 750.0f, 20000.0f } },
        { { 20.0f, 200.0f }, { 200.0f, 3000.0f }, { 3000.0f, 20000.0f } },
        { { 20.0f, 125.0f }, { 125.0f, 500.0f }, { 500.0f, 2000.0f }, { 2000.0f, 20000.0f } },
    };
    std::mt19937 random (9);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> left (6000), right (6000);
    for (auto* v : { &left, &right })
        for (auto& s : *v)
            s = dist (random);

    for (const auto& edges : bandSets)
        for (int channels : { 1, 2 })
        {
            const int numBands = (int) edges.size();
            SCOPED_TRACE (testing::Message() << numBands << " bands, " << channels << " channels");
            PassModel models[4];
            MultiBandDist bands;
            QNAmpFilter alone[4][2];
            bands.setSampleRate (176400.0f);
            for (int k = 0; k < numBands; ++k)
            {
                bands.addBandCompressor (&models[k], edges[(size_t) k][0], edges[(size_t) k][1]);
                for (auto& f : alone[k])
                    f.createBPF (176400.0f, edges[(size_t) k][0], edges[(size_t) k][1]);
            }
            auto l = left, r = right;
            std::vector<float> expected[2] = { left, right };
            // Uneven blocks, one of a single sample.
            bool rateChanged = false;
            for (size_t done = 0, b = 0; done < l.size(); ++b)
            {
                if (done >= 3000 && ! rateChanged)
                {
                    rateChanged = true;
                    bands.setSampleRate (88200.0f);
                    for (auto& pair : alone)
                        for (auto& f : pair)
                            f.setSampleRate (88200.0f);
                }
                const size_t want = b == 4 ? 1 : (b % 2 == 0 ? 300 : 77);
                const int n = (int) std::min<size_t> (want, l.size() - done);
                float* io[2] = { l.data() + done, r.data() + done };
                if (channels == 1)
                    bands.process (n, io[0]);
                else
                    bands.process (n, io);
                for (int c = 0; c < channels; ++c)
                {
                    std::vector<float> sum;
                    for (int k = 0; k < numBands; ++k)
                    {
                        std::vector<float> band (expected[c].begin() + (long) done, expected[c].begin() + (long) done + n);
                        alone[k][c].process (n, band.data());
                        if (k == 0)
                            sum = band;
                        else
                            for (int i = 0; i < n; ++i)
                                sum[(size_t) i] += band[(size_t) i];
                    }
                    std::copy (sum.begin(), sum.end(), expected[c].begin() + (long) done);
                }
                done += (size_t) n;
            }
            for (size_t i = 0; i < l.size(); ++i)
            {
                ASSERT_EQ (l[i], expected[0][i]) << i;
                if (channels == 2)
                {
                    ASSERT_EQ (r[i], expected[1][i]) << i;
                }
            }
        }
}

/** Two channels; copies of it are copies (a plain array would decay to a pointer). */
using TwinChannels = std::array<std::vector<float>, 2>;

/** Runs bands over the n samples of x from `done` on (one or two channels). */
void processBands (MultiBandDist& bands, TwinChannels& x, size_t done, int n, int channels)
{
    float* p[2] = { x[0].data() + done, x[1].data() + done };
    if (channels == 1)
        bands.process (n, p[0]);
    else
        bands.process (n, p);
}

/** Runs x over a and y over b (one or two channels) in blocks whose sizes
    cycle through `sizes`; before block k, at `done` samples, calls
    beforeBlock (k, done). */
template <typename BeforeBlock>
void runTwinBands (MultiBandDist& x, MultiBandDist& y, TwinChannels& a, TwinChannels& b, int channels,
                   const std::vector<int>& sizes, BeforeBlock&& beforeBlock)
{
    for (size_t done = 0, k = 0; done < a[0].size(); ++k)
    {
        beforeBlock (k, done);
        const int n = (int) std::min<size_t> ((size_t) sizes[k % sizes.size()], a[0].size() - done);
        processBands (x, a, done, n, channels);
        processBands (y, b, done, n, channels);
        done += (size_t) n;
    }
}

/** How far a tested channel lies from its reference: the largest difference,
    the reference's peak and whether every tested sample is finite. */
struct BandsDifference
{
    double worst = 0.0, peak = 0.0;
    bool finite = true;

    void add (const std::vector<float>& tested, const std::vector<float>& reference)
    {
        for (size_t i = 0; i < tested.size(); ++i)
        {
            finite = finite && std::isfinite (tested[i]);
            worst = std::max (worst, std::abs ((double) tested[i] - reference[i]));
            peak = std::max (peak, std::abs ((double) reference[i]));
        }
    }

    /** add for the first `channels` of each. */
    void add (const TwinChannels& tested, const TwinChannels& reference, int channels)
    {
        for (int c = 0; c < channels; ++c)
            add (tested[c], reference[c]);
    }
};

/** The clippers of a band layout below. */
enum class BandClipper
{
    pass,
    hard,
    smoothed
};

/** A band layout of the tests below: its edges and its clippers. */
struct BandLayout
{
    const char* name;
    std::vector<std::pair<float, float>> edges;
    BandClipper clipper;
};

/** Builds each of the layout's clippers into models and adds its band to bands. */
void addLayoutBands (const BandLayout& layout, MultiBandDist& bands, std::vector<std::unique_ptr<QNAmpCompressorBasic>>& models)
{
    for (const auto& [low, high] : layout.edges)
    {
        if (layout.clipper == BandClipper::smoothed)
            models.push_back (std::make_unique<CMModelARSmooth> (-18.0f, 0.02f, 0.2f, 9000.0f));
        else if (layout.clipper == BandClipper::hard)
            models.push_back (std::make_unique<CMHKModel> (-15.0f));
        else
            models.push_back (std::make_unique<PassModel>());
        bands.addBandCompressor (models.back().get(), low, high);
    }
}

/** Two band sets of one layout with their clippers, at one rate; set-up
    (first, second) runs between the rate and the bands. */
struct TwinBands
{
    std::vector<std::unique_ptr<QNAmpCompressorBasic>> models[2];
    MultiBandDist first, second;

    template <typename SetUp>
    TwinBands (const BandLayout& layout, float rate, SetUp&& setUp)
    {
        for (auto* bands : { &first, &second })
            bands->setSampleRate (rate);
        setUp (first, second);
        addLayoutBands (layout, first, models[0]);
        addLayoutBands (layout, second, models[1]);
    }
};

/** Calls test (layout, channels) for each layout, mono then stereo, each
    traced by its name. */
template <size_t N, typename Test>
void forEachLayoutMonoAndStereo (const BandLayout (&layouts)[N], Test&& test)
{
    for (const auto& layout : layouts)
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (std::string (layout.name) + (channels == 1 ? " mono" : " stereo"));
            test (layout, channels);
        }
}

/** Expects what d measured finite, the reference's peak above 0.1 and the
    largest difference below `bound` times that peak. */
void expectWithinRounding (const BandsDifference& d, double bound)
{
    EXPECT_TRUE (d.finite);
    EXPECT_GT (d.peak, 0.1);
    EXPECT_LT (d.worst, d.peak * bound);
}

/** Two channels of frames of noise from dist. */
TwinChannels twinNoise (size_t frames, std::mt19937& random, std::uniform_real_distribution<float>& dist)
{
    TwinChannels x { std::vector<float> (frames), std::vector<float> (frames) };
    for (auto& v : x)
        for (auto& s : v)
            s = dist (random);
    return x;
}

TEST (MultiBand, FusedBandsStayWithinDoubleRoundingOfTheExactOnes)
{
    // TS808's two plain bands, and four bands whose clippers end in smoothing
    // low-passes (as the "Metal Treble" gain stage has), mono and stereo,
    // through uneven blocks (shorter than, equal to and just past the lag
    // between the halves of a cascade, odd ones) and a rate change whose
    // glides run the filters one by one.
    const BandLayout layouts[] = { { "two plain bands", { { 20.0f, 750.0f }, { 750.0f, 20000.0f } }, BandClipper::pass },
                                   { "four smoothed bands",
                                     { { 20.0f, 100.0f }, { 100.0f, 360.0f }, { 360.0f, 1800.0f }, { 1800.0f, 20000.0f } },
                                     BandClipper::smoothed } };
    std::mt19937 random (4);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    forEachLayoutMonoAndStereo (layouts, [&] (const BandLayout& layout, int channels) {
        TwinBands twins (layout, 176400.0f, [] (MultiBandDist&, MultiBandDist& fused) { fused.useFusedBands(); });
        auto& exact = twins.first;
        auto& fused = twins.second;
        auto a = twinNoise (8000, random, dist), b = a;
        runTwinBands (exact, fused, a, b, channels, { 300, 77, 1, 5, 512, 64, 15, 16, 17, 30 }, [&] (size_t, size_t done) {
            if (done >= 4000 && done < 4300)
                for (auto* bands : { &exact, &fused })
                    bands->setSampleRate (88200.0f);
        });
        // Each channel against its own peak.
        for (int c = 0; c < channels; ++c)
        {
            SCOPED_TRACE (c);
            BandsDifference d;
            d.add (b[c], a[c]);
            expectWithinRounding (d, 1.0e-6);
        }
    });
}

TEST (MultiBand, BandPairsInThirdsStayWithinRoundingOfThemInHalves)
{
    // Where AVX-512 runs, fused band-pass pairs run in thirds of eight lanes:
    // against the same bands in halves, with hard clips (the mono pair goes
    // straight into the sum) and pass-throughs, mono and stereo, through
    // blocks shorter than, equal to and just past the two lags between the
    // thirds, blocks whose steps with every third busy fill one round of the
    // vectors in flight, or a round and an odd few more, and a rate change
    // whose glides run the filters one by one.
    //
    // The thirds run every section on its own, as the halves did until the
    // halves took a low-pass and a high-pass section together as one of
    // fourth order (where the poles allow): the thirds equalled those earlier
    // halves bit for bit, and the halves now differ from them by at most
    // 8.6e-8 of the peak (-141 dB) on these very inputs (float rounding of
    // the outputs, measured where the thirds cannot run). The bound below is
    // more than ten times that, -120 dB.
    if (! __builtin_cpu_supports ("avx512f") || ! __builtin_cpu_supports ("avx512dq") || ! __builtin_cpu_supports ("avx512vl"))
        GTEST_SKIP() << "no AVX-512 here";
    const BandLayout layouts[] = { { "two hard clips", { { 20.0f, 700.0f }, { 700.0f, 20000.0f } }, BandClipper::hard },
                                   { "three pass-throughs", { { 20.0f, 200.0f }, { 200.0f, 3000.0f }, { 3000.0f, 20000.0f } },
                                     BandClipper::pass } };
    std::mt19937 random (21);
    std::uniform_real_distribution<float> dist (-0.7f, 0.7f);
    forEachLayoutMonoAndStereo (layouts, [&] (const BandLayout& layout, int channels) {
        TwinBands twins (layout, 192000.0f, [] (MultiBandDist& thirds, MultiBandDist& halves) {
            thirds.useFusedBands (true);
            halves.useFusedBands (false);
        });
        auto& thirds = twins.first;
        auto& halves = twins.second;
        auto a = twinNoise (20000, random, dist), b = a;
        runTwinBands (thirds, halves, a, b, channels, { 512, 15, 16, 17, 1, 300, 31, 33, 7, 24, 27, 41 }, [&] (size_t, size_t done) {
            if (done >= 9000 && done < 9300)
                for (auto* bands : { &thirds, &halves })
                    bands->setSampleRate (96000.0f);
        });
        BandsDifference d;
        d.add (a, b, channels);
        expectWithinRounding (d, 1.0e-6);
    });
}

TEST (MultiBand, FusedBandsInTinyBlocksStayWithinRoundingOfLongBlocks)
{
    // Fused pairs whose sections run in fourth-order pairs make their states
    // anew at every block from the cascade's and back: in blocks of one to
    // three samples (tens of thousands of conversions) against the same
    // bands in blocks of 512, mono and stereo, TS808's bands (poles near
    // z = 1 at 192 kHz) and a pair of higher ones, the outputs stay within
    // rounding. A conversion that leaves more than rounding adds it up
    // block after block.
    const BandLayout layouts[] = { { "two low and high bands", { { 20.0f, 700.0f }, { 700.0f, 20000.0f } }, BandClipper::pass },
                                   { "two upper bands", { { 360.0f, 1800.0f }, { 1800.0f, 20000.0f } }, BandClipper::pass } };
    std::mt19937 random (27);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    forEachLayoutMonoAndStereo (layouts, [&] (const BandLayout& layout, int channels) {
        TwinBands twins (layout, 192000.0f, [] (MultiBandDist& tiny, MultiBandDist& longer) {
            tiny.useFusedBands (false);
            longer.useFusedBands (false);
        });
        auto a = twinNoise (60000, random, dist), b = a;
        const auto run = [channels] (MultiBandDist& bands, TwinChannels& x, auto&& blockSize) {
            for (size_t done = 0, k = 0; done < x[0].size(); ++k)
            {
                const int n = (int) std::min<size_t> ((size_t) blockSize (k), x[0].size() - done);
                processBands (bands, x, done, n, channels);
                done += (size_t) n;
            }
        };
        run (twins.first, a, [] (size_t k) { return 1 + (int) (k % 3); });
        run (twins.second, b, [] (size_t) { return 512; });
        BandsDifference d;
        d.add (a, b, channels);
        expectWithinRounding (d, 1.0e-6);
    });
}

/** A hard clipper that the bands do not recognise as one: the band-by-band chain. */
struct OpaqueHardClip : CMHKModel
{
    using CMHKModel::CMHKModel;
};

TEST (MultiBand, HardClippedBandsInOnePassEqualTheBandByBandChain)
{
    // TS808's bands with hard clippers (one pass) against the same clippers
    // seen as opaque models (band by band), bit for bit, mono and stereo,
    // exact and fused band filters, through uneven blocks and a gain and a
    // threshold that ramp and settle in between (the one pass stands aside
    // while they ramp).
    std::mt19937 random (9);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (bool fused : { false, true })
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (testing::Message() << channels << (fused ? " fused" : " exact"));
        CMHKModel fastLow (-15.0f), fastHigh (-15.0f);
        OpaqueHardClip slowLow (-15.0f), slowHigh (-15.0f);
        MultiBandDist fast, slow;
        for (auto* bands : { &fast, &slow })
        {
            bands->setSampleRate (192000.0f);
            if (fused)
                bands->useFusedBands();
        }
        for (QNAmpCompressorBasic* m : { (QNAmpCompressorBasic*) &fastLow, (QNAmpCompressorBasic*) &slowLow })
            m->inputGain.setTargetValue (1.4125376f);
        for (QNAmpCompressorBasic* m : { (QNAmpCompressorBasic*) &fastHigh, (QNAmpCompressorBasic*) &slowHigh })
            m->outputGain.setTargetValue (0.7f);
        fast.addBandCompressor (&fastLow, 20.0f, 700.0f);
        fast.addBandCompressor (&fastHigh, 700.0f, 20000.0f);
        slow.addBandCompressor (&slowLow, 20.0f, 700.0f);
        slow.addBandCompressor (&slowHigh, 700.0f, 20000.0f);
        auto a = twinNoise (60000, random, dist), b = a;
        runTwinBands (fast, slow, a, b, channels, { 512, 77, 1, 300, 13 }, [&] (size_t k, size_t) {
            if (k == 30)
                for (QNAmpCompressorBasic* m : { (QNAmpCompressorBasic*) &fastLow, (QNAmpCompressorBasic*) &slowLow })
                    m->setThreshold (-20.0f);
            if (k == 60)
                for (QNAmpCompressorBasic* m : { (QNAmpCompressorBasic*) &fastHigh, (QNAmpCompressorBasic*) &slowHigh })
                    m->inputGain.setTargetValue (2.0f);
        });
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            for (size_t i = 0; i < a[c].size(); ++i)
            {
                ASSERT_EQ (std::bit_cast<std::uint32_t> (a[c][i]), std::bit_cast<std::uint32_t> (b[c][i])) << c << " " << i;
                peak = std::max (peak, std::abs (a[c][i]));
            }
        EXPECT_GT (peak, 0.1f);
    }
}

TEST (MultiBand, APreGainTakenIntoTheBandsEqualsItsOwnPassFirst)
{
    // A mono block's pre-gain handed to the bands (processAfterGain) against
    // the gain's own pass then the bands, bit for bit: TS808's two hard-clipped
    // bands (the gain rides into the filters' input), two pass-through bands
    // and three hard-clipped ones (the gain goes first), exact and fused, through
    // uneven blocks and a gain that ramps (the bands decline) and settles.
    const BandLayout layouts[] = {
        { "two hard clips", { { 20.0f, 700.0f }, { 700.0f, 20000.0f } }, BandClipper::hard },
        { "two pass-throughs", { { 20.0f, 700.0f }, { 700.0f, 20000.0f } }, BandClipper::pass },
        { "three hard clips", { { 20.0f, 200.0f }, { 200.0f, 3000.0f }, { 3000.0f, 20000.0f } }, BandClipper::hard }
    };
    std::mt19937 random (11);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (const auto& layout : layouts)
        for (bool fused : { false, true })
        {
            SCOPED_TRACE (testing::Message() << layout.name << (fused ? " fused" : " exact"));
            std::vector<std::unique_ptr<QNAmpCompressorBasic>> models[2];
            MultiBandDist taken, alone;
            QNAmpGain takenGain, aloneGain;
            for (auto* bands : { &taken, &alone })
            {
                bands->setSampleRate (176400.0f);
                if (fused)
                    bands->useFusedBands();
            }
            for (auto* gain : { &takenGain, &aloneGain })
            {
                gain->setSampleRate (176400.0f);
                gain->setTargetValue (3.98f);
            }
            addLayoutBands (layout, taken, models[0]);
            addLayoutBands (layout, alone, models[1]);
            std::vector<float> a (60000);
            for (auto& x : a)
                x = dist (random);
            auto b = a;
            const int sizes[] = { 512, 77, 1, 300, 13 };
            int declined = 0;
            for (size_t done = 0, k = 0; done < a.size(); ++k)
            {
                if (k == 40)
                    for (auto* gain : { &takenGain, &aloneGain })
                        gain->setTargetValue (1.7f);
                const int n = (int) std::min<size_t> ((size_t) sizes[k % std::size (sizes)], a.size() - done);
                if (! taken.processAfterGain (takenGain, n, a.data() + done))
                {
                    ++declined;
                    takenGain.process (n, a.data() + done);
                    taken.process (n, a.data() + done);
                }
                aloneGain.process (n, b.data() + done);
                alone.process (n, b.data() + done);
                done += (size_t) n;
            }
            EXPECT_GT (declined, 0);
            float peak = 0.0f;
            for (size_t i = 0; i < a.size(); ++i)
            {
                ASSERT_EQ (std::bit_cast<std::uint32_t> (a[i]), std::bit_cast<std::uint32_t> (b[i])) << i;
                peak = std::max (peak, std::abs (a[i]));
            }
            EXPECT_GT (peak, 0.1f);
        }
}

TEST (MultiBand, EdgesFollowTheRateAlsoForBandsAddedLater)
{
    // Edges at -3.01 dB at 176.4 kHz (as inside the oversamplers).
    PassModel m1, m2;
    MultiBandDist early;
    early.addBandCompressor (&m1, 200.0f, 3000.0f);
    early.addBandCompressor (&m2, 3000.0f, 20000.0f);
    early.setSampleRate (176400.0f);

    PassModel n1, n2;
    MultiBandDist late;
    late.setSampleRate (176400.0f);
    late.addBandCompressor (&n1, 200.0f, 3000.0f);
    late.addBandCompressor (&n2, 3000.0f, 20000.0f);

    // The band-pass design's level at an edge (its prototype is not the
    // maximally flat one, so the edges sit below -3.01 dB), the same at every rate.
    auto edgeDb = [] (double rate, double hz) {
        Dsp::Butterworth::Design::BandPass<6> reference;
        reference.setup (6, rate, 1600.0, 2800.0);
        return db (std::abs (reference.response (hz / rate)));
    };
    EXPECT_NEAR (edgeDb (176400.0, 200.0), edgeDb (44100.0, 200.0), 0.01);
    EXPECT_NEAR (edgeDb (176400.0, 3000.0), edgeDb (88200.0, 3000.0), 0.01);
    for (auto* dist : { &early, &late })
    {
        auto& band = *dist->bandFilters[0];
        EXPECT_NEAR (responseDb (band, 200.0, 176400.0, 60000), edgeDb (176400.0, 200.0), 0.05);
        EXPECT_NEAR (responseDb (band, 3000.0, 176400.0, 60000), edgeDb (176400.0, 3000.0), 0.05);
        EXPECT_NEAR (responseDb (band, 1600.0, 176400.0, 60000), edgeDb (176400.0, 1600.0), 0.05);
    }

    early.setSampleRate (88200.0f);
    EXPECT_NEAR (responseDb (*early.bandFilters[0], 3000.0, 88200.0, 30000), edgeDb (88200.0, 3000.0), 0.05);
}

TEST (VolumeKnob, UpdatesEveryTargetWithOrWithoutItsGains)
{
    VolumeControl knob (5.0f);
    QNAmpCompressorWrap wrap (std::make_unique<PassModel>());
    wrap.addInputGainControl (&knob, { 0.0f, 5.0f, 10.0f, -6.0f, 0.0f, 6.0f });
    knob.setValue (10.0f);
    EXPECT_NEAR (db (wrap.model->inputGain.getTargetValue()), 6.0, 1e-4);

    QNAmpGainWrap post (&knob, { 0.0f, 5.0f, 10.0f, 0.0f, -3.0f, -9.0f });
    knob.postGain = &post;
    knob.setValue (0.0f);
    EXPECT_NEAR (db (post.gain.getTargetValue()), 0.0, 1e-4);
    EXPECT_NEAR (db (wrap.model->inputGain.getTargetValue()), -6.0, 1e-4);
    knob.setValue (NAN);
    EXPECT_EQ (knob.getValue(), 0.0f);
}

//==============================================================================
TEST (BassBoost, DelayThenSaturation)
{
    auto impulseOut = [] (BassBoostCore& core) {
        std::vector<float> x (200, 0.0f);
        x[0] = 1.0f;
        run (core, x);
        return x;
    };

    BassBoostCore core (-31.0f, 123.0f, -45.0f);
    auto y = impulseOut (core);
    EXPECT_EQ (core.getDelaySamples(), 22);
    for (int i = 0; i < 22; ++i)
        ASSERT_EQ (y[(size_t) i], 0.0f) << i;
    EXPECT_NE (*std::max_element (y.begin(), y.end()), 0.0f);

    for (int pass = 0; pass < 2; ++pass)
    {
        core.setSampleRate (48000.0f);
        EXPECT_EQ (core.getDelaySamples(), 24);
        y = impulseOut (core);
        for (int i = 0; i < 24; ++i)
            ASSERT_EQ (y[(size_t) i], 0.0f) << pass << " " << i;
        EXPECT_NE (*std::max_element (y.begin(), y.end()), 0.0f);
    }

    // The model's gain ramps stay 4410 samples long inside the oversampler.
    EXPECT_EQ (core.getModel().outputGain.getRampLength(), 4410);
    EXPECT_EQ (core.getModel().sampleRate, 192000.0f);
    EXPECT_NEAR (core.getModel().getDriveGain(), 182.35945f, 1e-3f);

    // Stereo runs the same delay.
    BassBoostCore stereo (-31.0f);
    std::vector<float> l (64, 0.0f), r (64, 0.0f);
    l[0] = r[0] = 1.0f;
    float* io[2] = { l.data(), r.data() };
    stereo.process (64, io);
    for (int i = 0; i < 22; ++i)
        ASSERT_EQ (l[(size_t) i], 0.0f);
    EXPECT_EQ (l, r);
}

TEST (Clippers, FastLogarithmsAndPowersHoldTheirPrecision)
{
    EXPECT_EQ (QNFastMath::log2 (1.0f), 0.0f);
    EXPECT_EQ (QNFastMath::log2 (1.0), 0.0);
    for (double x : { 1e-30, 1e-7, 0.001, 0.3, 0.7071, 0.99999, 1.5, 2.0, 7.3, 1e6, 1e15 })
    {
        EXPECT_NEAR (QNFastMath::log2 (x), std::log2 (x), 1e-9 * std::max (1.0, std::abs (std::log2 (x)))) << x;
        EXPECT_NEAR (QNFastMath::log2 ((float) x), std::log2 ((float) x), 2e-6f * std::max (1.0f, std::abs (std::log2 ((float) x)))) << x;
    }
    EXPECT_NEAR (QNFastMath::log2 (1e-40f), std::log2 (1e-40), 1e-4) << "subnormal";
    for (float y : { -125.5f, -20.3f, -1.0f, -0.2f, 0.0f, 0.5f, 3.9f, 60.1f, 126.9f })
        EXPECT_NEAR (QNFastMath::exp2 (y) / std::exp2 (y), 1.0f, 3e-7f) << y;
    EXPECT_EQ (QNFastMath::exp2 (-300.0f), 0.0f);
}

} // namespace clipper_tests
