/*
 * Tests the biquad filters at three levels: the coefficients that prepare() designs, the response
 * they give in decibels, and the samples that come out of processing. Most tests design a
 * BiquadFilter, run short buffers through it in place and compare the result with known numbers,
 * with a plain RBJBiquad recursion or with a second set of filters. Filter history carries over
 * from one processing call to the next, so a test that needs a fresh start calls reset(), while
 * the block tests rely on the carry-over. The smoothed stereo section is tested separately,
 * through its ramp from dry to wet.
 */
#include <gtest/gtest.h>

#include "QNRBJBiquad.h"

#include <cmath>

namespace
{
constexpr float fs = 44100.0f;

// Converts Hz to radians per sample at fs, the unit magnitudeResponse() takes: 22050 Hz becomes
// pi.
float angular (float hz) { return 2.0f * juce::MathConstants<float>::pi * hz / fs; }

// Returns the first n output samples for a single 1 followed by zeros; n must be at least 1. The
// run leaves its history in f, so a second call gives the same result only after reset().
std::vector<float> impulse (BiquadFilter& f, int n)
{
    std::vector<float> x ((size_t) n, 0.0f);
    x[0] = 1.0f;
    f.processMono (n, x.data());
    return x;
}
} // namespace

TEST (BiquadFilter, NeverDesignedOutputsSilence)
{
    BiquadFilter f (2);
    std::vector<float> l (64, 1.0f), r (64, -1.0f);
    float* ch[2] = { l.data(), r.data() };
    f.process (64, ch);
    // The inputs are 1 and -1, so a filter that passed its signal would give 1 + 1 = 2 here.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (l[(size_t) i] + std::abs (r[(size_t) i]), 0.0f);
}

TEST (BiquadFilter, CookbookCoefficients)
{
    BiquadFilter f (1);
    f.prepare (HighPass, fs, 1000.0f, 1.0f, 0.0f);
    // Bound once and read again after each later prepare(), so the checks below depend on
    // getSection() giving access to the live section, not a copy.
    const auto& s = f.getSection (0);
    EXPECT_NEAR (s.b0, 0.904151, 1e-6);
    EXPECT_NEAR (s.b2, 0.904151, 1e-6);
    EXPECT_NEAR (s.b1, -1.808303, 1e-6);
    EXPECT_NEAR (s.a1, -1.799095, 1e-6);
    EXPECT_NEAR (s.a2, 0.817511, 1e-6);

    // At 0 dB the numerator and denominator of a bell are the same polynomial, hence b0 = 1, b1 =
    // a1 and b2 = a2. The shelves below follow the same rule, whatever their frequency.
    f.prepare (Peaking, fs, 1000.0f, 1.0f, 0.0f);
    EXPECT_NEAR (s.b0, 1.0, 1e-12);
    EXPECT_NEAR (s.b1, -1.845594, 1e-6);
    EXPECT_NEAR (s.a1, s.b1, 1e-12);
    EXPECT_NEAR (s.b2, 0.864486, 1e-6);
    EXPECT_NEAR (s.a2, s.b2, 1e-12);

    for (auto type : { LowShelf, HighShelf })
    {
        f.prepare (type, fs, 300.0f, 0.8f, 0.0f);
        EXPECT_NEAR (s.b0, 1.0, 1e-12);
        EXPECT_NEAR (s.b1, s.a1, 1e-12);
        EXPECT_NEAR (s.b2, s.a2, 1e-12);
    }
}

TEST (BiquadFilter, ShelfAndPeakGainsAtTheirFrequencies)
{
    struct Case
    {
        RBJFilterType type;
        float frequency, gainDb, probeHz, expectedDb;
    };
    // A bell reaches its full gain at its centre. A low shelf has its full gain at 0 Hz and none
    // at 22050 Hz, half the sample rate; a high shelf is the other way round.
    const Case cases[] = {
        { Peaking, 1000.0f, 6.0f, 1000.0f, 6.0f },
        { Peaking, 3000.0f, -12.0f, 3000.0f, -12.0f },
        { LowShelf, 200.0f, 9.0f, 0.0f, 9.0f },
        { LowShelf, 200.0f, 9.0f, 22050.0f, 0.0f },
        { LowShelf, 200.0f, 9.0f, 200.0f, 4.5f }, // half the gain at the shelf frequency
        { HighShelf, 5000.0f, -6.0f, 22050.0f, -6.0f },
        { HighShelf, 5000.0f, -6.0f, 0.0f, 0.0f },
        { HighShelf, 5000.0f, -6.0f, 5000.0f, -3.0f },
    };
    for (const auto& c : cases)
    {
        BiquadFilter f (2);
        f.prepare (c.type, fs, c.frequency, 1.0f, c.gainDb);
        EXPECT_NEAR (f.magnitudeResponse (angular (c.probeHz)), c.expectedDb, 0.1)
            << "type " << (int) c.type << " at " << c.probeHz << " Hz";
    }
}

TEST (BiquadFilter, RejectedDesignsKeepThePreviousResponse)
{
    BiquadFilter f (1);
    f.prepare (Peaking, fs, 1000.0f, 1.0f, 6.0f);
    const auto before = impulse (f, 32);

    // In turn: a zero sample rate, a negative frequency, a zero fourth argument and a type value
    // that prepare() refuses. They ask for 0 dB where the kept design has +6 dB, so a bell that
    // was accepted would show up as a changed response.
    f.prepare (Peaking, 0.0f, 1000.0f, 1.0f, 0.0f);
    f.prepare (Peaking, fs, -1.0f, 1.0f, 0.0f);
    f.prepare (Peaking, fs, 1000.0f, 0.0f, 0.0f);
    f.prepare ((RBJFilterType) 5, fs, 1000.0f, 1.0f, 0.0f);
    // Clears the history left by the first impulse but keeps the coefficients; without it the old
    // tail would be added to the second response.
    f.reset();
    EXPECT_EQ (impulse (f, 32), before);

    // Frequency 0 is a normal design; a bell there passes the signal.
    f.prepare (Peaking, fs, 0.0f, 1.0f, 6.0f);
    f.reset();
    const auto dc = impulse (f, 4);
    EXPECT_FLOAT_EQ (dc[0], 1.0f);
    EXPECT_FLOAT_EQ (dc[1], 0.0f);
}

TEST (BiquadFilter, ChannelsShareCoefficientsAndKeepTheirOwnState)
{
    BiquadFilter f (2);
    f.prepare (LowPass, fs, 2000.0f, 1.0f, 0.0f);
    std::vector<float> l (16, 0.0f), r (16, 0.0f);
    // Only the left channel gets an impulse. If the channels shared their history, it would leak
    // into the silent right one.
    l[0] = 1.0f;
    float* ch[2] = { l.data(), r.data() };
    f.process (16, ch);
    EXPECT_GT (l[3], 0.0f);
    EXPECT_EQ (r[3], 0.0f);
    EXPECT_EQ (f.getSection (1).b0, f.getSection (0).b0);

    f.reset();
    std::vector<float> silence (16, 0.0f);
    // Input and output are the same buffer. Any history that survived reset() would ring out into
    // these zeros.
    f.process (0, silence.data(), silence.data(), 16);
    for (float v : silence)
        EXPECT_EQ (v, 0.0f);

    // The response at the zero of a low-pass (Nyquist) is bounded at -100 dB.
    std::vector<float> w { 0.0f, juce::MathConstants<float>::pi }, m;
    f.calculateMagnitudeResponse (w, m);
    // m starts empty and is sized by the call to one decibel value for each entry of w; the
    // assertion guards the indexing below.
    ASSERT_EQ (m.size(), 2u);
    EXPECT_NEAR (m[0], 0.0f, 1e-4);
    EXPECT_EQ (m[1], -100.0f);
}

TEST (BiquadFilter, SmoothedSectionMixesFromDryToWet)
{
    SmoothedRBJBiquadStereo s;
    s.setRampLength (4);
    s.setTargetCoefficients (0.5, 0.0, 0.0, 0.0, 0.0); // y = x / 2
    s.setTargetMix (1.0);
    double out[6];
    // Six samples outlast the ramp of four, so out[5] is fully wet at 0.5, while out[1] still
    // contains part of the dry 1.0 and lies above it. The qualified name picks the base class's
    // one-sample filter() over the stereo one.
    for (double& o : out)
        o = s.SmoothedRBJBiquad::filter (1.0);
    EXPECT_DOUBLE_EQ (out[5], 0.5);
    EXPECT_GT (out[1], out[5]);

    // The ramp has ended by now and only b0 is non-zero, so each channel is simply halved, with no
    // trace of earlier samples.
    float l = 1.0f, r = -1.0f;
    s.filter (l, r);
    EXPECT_FLOAT_EQ (l, 0.5f);
    EXPECT_FLOAT_EQ (r, -0.5f);

    s.reset(); // mix at 0: dry
    l = 0.25f;
    r = 0.75f;
    s.filter (l, r);
    EXPECT_FLOAT_EQ (l, 0.25f);
    EXPECT_FLOAT_EQ (r, 0.75f);
}

TEST (BiquadFilter, ZeroDecibelSectionsPassTheSignalAndKeepTheirHistory)
{
    // A shelf or peak at 0 dB passes its input exactly over blocks of 7, 1
    // and 2 samples; switched to +6 dB after them it continues as a plain
    // direct-form recursion over the same coefficients and inputs.
    const struct { int n; float gainDb; } steps[] = { { 7, 0.0f }, { 1, 0.0f }, { 2, 0.0f }, { 5, 6.0f }, { 9, 0.0f } };
    // The blocks of 7, 1 and 2 samples matter because a biquad remembers two past samples: a block
    // of 1 replaces only one of them, and the pass-through path still has to keep the older one.
    for (auto type : { LowShelf, Peaking, HighShelf })
    {
        BiquadFilter f (1);
        // Lives across the steps without a reset, as the tested filter does; only its coefficients
        // are replaced at each step.
        RBJBiquad reference;
        juce::Random r (3);
        for (const auto& step : steps)
        {
            f.prepare (type, fs, 800.0f, 1.0f, step.gainDb);
            const auto& s = f.getSection (0);
            reference.b0 = s.b0, reference.b1 = s.b1, reference.b2 = s.b2, reference.a1 = s.a1, reference.a2 = s.a2;
            std::vector<float> x ((size_t) step.n);
            for (auto& v : x)
                v = r.nextFloat() - 0.5f;
            // processMono() overwrites its buffer, so x is kept as the input for the reference.
            auto y = x;
            f.processMono (step.n, y.data());
            for (int i = 0; i < step.n; ++i)
            {
                const double expected = reference.filter ((double) x[(size_t) i]);
                ASSERT_NEAR (y[(size_t) i], expected, 1e-6) << type << " " << step.n << " samples at " << step.gainDb << " dB, sample " << i;
                // Exact equality holds only for the first three steps. The last step is at 0 dB
                // too, but the history from the +6 dB step still rings out through it, so it is
                // only compared with the reference.
                if (&step < steps + 3)
                {
                    ASSERT_EQ (y[(size_t) i], x[(size_t) i]);
                }
            }
        }
    }
}

TEST (BiquadFilter, ChainsEqualTheFiltersOneAfterAnother)
{
    // Two channels through blocks of 64, 1 and 13 samples; in the second
    // round the second section sits at 0 dB (its pass-through path), in the
    // third it cuts again: a chain of one to four sections, one channel at a
    // time (runChain) or both side by side (runChains), equals each filter
    // run alone in turn.
    const struct { RBJFilterType type; float hz, gains[3]; } sections[] = { { LowShelf, 50.0f, { -36.0f, -36.0f, -20.0f } },
                                                                            { Peaking, 300.0f, { 15.0f, 0.0f, -8.0f } },
                                                                            { HighShelf, 12000.0f, { -9.0f, -9.0f, 4.0f } },
                                                                            { Peaking, 1300.0f, { 7.5f, 7.5f, -3.0f } } };
    // runChain is tried with 2 to 4 sections, runChains with 1 to 4.
    for (bool bothChannels : { false, true })
        for (int count = bothChannels ? 1 : 2; count <= 4; ++count)
        {
            SCOPED_TRACE (testing::Message() << count << (bothChannels ? " sections, both channels" : " sections, each channel"));
            // Two separate sets, since each filter keeps its own history through the blocks and
            // rounds. Four are built each time, but only the first count of them are prepared and
            // run.
            BiquadFilter chained[4] = { BiquadFilter (2), BiquadFilter (2), BiquadFilter (2), BiquadFilter (2) };
            BiquadFilter alone[4] = { BiquadFilter (2), BiquadFilter (2), BiquadFilter (2), BiquadFilter (2) };
            BiquadFilter* chain[4] = { &chained[0], &chained[1], &chained[2], &chained[3] };
            juce::Random r (5);
            for (int round = 0; round < 3; ++round)
            {
                // Gains change between rounds with no reset, so the new coefficients take over
                // running history in both sets alike.
                for (int k = 0; k < count; ++k)
                {
                    chained[k].prepare (sections[k].type, fs, sections[k].hz, 0.7f, sections[k].gains[round]);
                    alone[k].prepare (sections[k].type, fs, sections[k].hz, 0.7f, sections[k].gains[round]);
                }
                for (int n : { 64, 1, 13 })
                {
                    std::vector<float> x[2], y[2];
                    for (int c = 0; c < 2; ++c)
                    {
                        x[c].resize ((size_t) n);
                        for (auto& v : x[c])
                            v = r.nextFloat() - 0.5f;
                        y[c] = x[c];
                        // Runs the whole chain on one channel before the other is filled, which
                        // works only if the channels' histories are independent.
                        if (! bothChannels)
                            BiquadFilter::runChain (chain, count, c, y[c].data(), n);
                    }
                    float* out[2] = { y[0].data(), y[1].data() };
                    if (bothChannels)
                        BiquadFilter::runChains (chain, count, out, 2, n);
                    float* io[2] = { x[0].data(), x[1].data() };
                    // Filters x in place, one section after another; y was copied from x before
                    // this.
                    for (int k = 0; k < count; ++k)
                        alone[k].process (n, io);
                    // The comparison has no tolerance: a chain must give the very same float
                    // values as separate passes that store floats between sections.
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < n; ++i)
                            ASSERT_EQ (y[c][(size_t) i], x[c][(size_t) i]) << "round " << round << ", block of " << n << ", channel " << c;
                }
            }
        }
}
