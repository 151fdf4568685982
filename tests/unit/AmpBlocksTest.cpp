/*
 * Drives amplifier building blocks with constant, noise or sine input and compares gains, ramps,
 * fades, resampling and filter responses with values worked out by hand or by a second
 * implementation. ProbeBlock stands in as the child or inner block, so a test can read which block
 * lengths, rate changes and resets got through to it. runOnes feeds ones in host-sized pieces,
 * which turns the returned samples directly into the gain over time. Setters mostly change a
 * target or leave a pending state, so many tests set a value, process some audio and only then
 * read the result. The tests share no state: each builds its own blocks, and two of them also run
 * a second thread that changes settings during processing.
 */
#include <gtest/gtest.h>

#include "QNAmpModule.h"
#include "QNZuvazaAmp57D.h"

#include <cmath>
#include <random>
#include <thread>

namespace
{
/** A block that multiplies by a constant and counts what reaches it. */
struct ProbeBlock : AmpProcessor
{
    // The default gain of 1 makes the probe transparent. Other gains act as a label: with probes
    // of 1 and 3, an output of 3 shows which one was heard.
    explicit ProbeBlock (float g = 1.0f) : gain (g) {}
    void process (int n, float* s) override
    {
        // One entry per call, so the list shows how a host block was cut into pieces, in order.
        sizes.push_back (n);
        for (int i = 0; i < n; ++i)
            s[i] *= gain;
    }
    // Expects two valid channels and records the length once, not once per channel, so mono and
    // stereo runs give comparable lists.
    void process (int n, float* const* ch) override
    {
        sizes.push_back (n);
        for (int i = 0; i < n; ++i)
        {
            ch[0][i] *= gain;
            ch[1][i] *= gain;
        }
    }
    void setSampleRate (float rate) override
    {
        // Counts calls even when the rate is unchanged, so a count of zero proves that the parent
        // held the call back.
        ++rateCalls;
        // The base call must stay: tests read sampleRate from the probe after a change.
        AmpProcessor::setSampleRate (rate);
    }
    void reset() override { ++resets; }

    float gain;
    std::vector<int> sizes;
    int rateCalls = 0, resets = 0;
};

// Gain 1 reads 0 dB and gain 0 reads minus infinity, so a muted gain has to be compared as a plain
// factor instead.
float dbOf (float g) { return 20.0f * std::log10 (g); }

/** Runs a block on constant stereo input of value 1 and returns the left channel. */
std::vector<float> runOnes (AmpProcessor& block, int total, int blockSize)
{
    // The left samples of the pieces are joined here, so an index into the result is the sample's
    // time since the call began. State inside the block carries over from one call to the next.
    std::vector<float> result;
    std::vector<float> l ((size_t) blockSize), r ((size_t) blockSize);
    // blockSize must be above zero, or done would not advance. With 4500 samples in blocks of 512
    // this makes eight full blocks and a last one of 404.
    for (int done = 0; done < total; done += blockSize)
    {
        const int n = std::min (blockSize, total - done);
        // Processing is in place, so the buffers hold the previous output and must be set back to
        // ones before the next piece.
        std::fill (l.begin(), l.end(), 1.0f);
        std::fill (r.begin(), r.end(), 1.0f);
        float* ch[2] = { l.data(), r.data() };
        block.process (n, ch);
        result.insert (result.end(), l.begin(), l.begin() + n);
    }
    return result;
}
} // namespace

// Relies on the root already standing at 44100 Hz: setting that rate again is no change and stops
// at the root, while 48000 Hz is passed on once.
TEST (AmpBlocks, UnchangedRateDoesNotReachTheChildren)
{
    AmpProcessor root;
    ProbeBlock child;
    root.addSubProcessor (&child);
    EXPECT_EQ (child.parent, &root);
    root.setSampleRate (44100.0f);
    EXPECT_EQ (child.rateCalls, 0);
    root.setSampleRate (48000.0f);
    EXPECT_EQ (child.rateCalls, 1);
    EXPECT_EQ (child.sampleRate, 48000.0f);
}

TEST (AmpBlocks, CurveReadingsAtTheBreakpoints)
{
    const GainHelperV2 curve (0.0f, 5.0f, 10.0f, 100.0f, 400.0f, 1600.0f);
    for (float x : { 0.0f, 5.0f, 10.0f })
    {
        // Exact float comparison is sound here because x takes just the three literals of the
        // loop.
        const float expected = x == 0.0f ? 100.0f : (x == 5.0f ? 400.0f : 1600.0f);
        EXPECT_FLOAT_EQ (curve.linear (x), expected);
        // The tolerance scales with the value, 0.001 at 100 and 0.016 at 1600, because the
        // logarithmic reading goes through rounding that grows with it.
        EXPECT_NEAR (curve.logarithmic (x), expected, expected * 1e-5f);
    }
    // Half-way between the first two points: 100 + 0.5 * (400 - 100) = 250.
    EXPECT_FLOAT_EQ (curve.linear (2.5f), 250.0f);
    // Equal ratios instead of equal steps: 100 * (400 / 100)^0.5 = 200.
    EXPECT_NEAR (curve.logarithmic (2.5f), 200.0f, 0.01f);

    // The relative curve is measured from the middle point, so y1 becomes 0 and y0 becomes 100 -
    // 400 = -300. Zero has no finite level in dB, and y1Db holds -100 in its place.
    const auto rel = curve.relative();
    EXPECT_EQ (rel.y1, 0.0f);
    EXPECT_EQ (rel.y1Db, -100.0f);
    EXPECT_EQ (rel.y0, -300.0f);

    // A gain curve at -100 dB or below means silence, not 10^-5.
    AmpProcessor dummy;
    // At 5 the knob sits on the middle point, so the curve reads exactly -100 dB, the edge of the
    // range that counts as silence.
    SingleValueControl knob (5.0f);
    QNAmpGainWrap wrap (&knob, GainHelperV2 (0.0f, 5.0f, 10.0f, -120.0f, -100.0f, -100.0f));
    EXPECT_EQ (wrap.gain.getTargetValue(), 0.0f);
}

TEST (AmpBlocks, MasterControlRampsAndShiftsItsCurve)
{
    // The start value 5 reads 0 dB, hence a gain of 1 before the knob moves.
    MasterControl master (GainHelperV2 (0.0f, 5.0f, 10.0f, -6.0f, 0.0f, 6.0f), 5.0f);
    EXPECT_FLOAT_EQ (master.gainWrap.gain.getTargetValue(), 1.0f);

    master.setValue (10.0f);
    // 4500 samples cover the 4410-sample ramp and 90 settled ones. The ramp runs across eight
    // block borders, so it must keep its place between calls.
    const auto out = runOnes (master, 4500, 512);
    const float target = std::pow (10.0f, 6.0f / 20.0f);
    EXPECT_LT (out[4408], target);
    EXPECT_FLOAT_EQ (out[4409], target); // the 4410th sample lands on the target
    EXPECT_FLOAT_EQ (out[4499], target);

    // The extra gain shifts the curve: 6 + 4 = 10 dB. Setting 4 again must still give 10, not 14,
    // and setting 0 must bring back 6, so the shift is taken from the original curve and does not
    // add up.
    master.setExtraGain (4.0f);
    EXPECT_NEAR (dbOf (master.gainWrap.gain.getTargetValue()), 10.0f, 1e-4f);
    master.setExtraGain (4.0f);
    EXPECT_NEAR (dbOf (master.gainWrap.gain.getTargetValue()), 10.0f, 1e-4f);
    master.setExtraGain (0.0f);
    EXPECT_NEAR (dbOf (master.gainWrap.gain.getTargetValue()), 6.0f, 1e-4f);
}

TEST (AmpBlocks, ControlsAttachOnceAsTargetButCountPerRecord)
{
    SingleValueControl knob (10.0f);
    const GainHelperV2 curve (0.0f, 5.0f, 10.0f, -6.0f, 0.0f, 6.0f);
    QNAmpGainWrap wrap (&knob, curve);
    // The same knob joins a second time. The knob lists the wrap once as a target, but the wrap
    // keeps two records whose dB values add: 6 + 6 = 12 at knob position 10.
    wrap.addGainControl (&knob, curve);
    EXPECT_EQ (knob.getTargets().size(), 1u);
    EXPECT_EQ (wrap.controls.size(), 2u);
    EXPECT_NEAR (wrap.computeGainDb(), 12.0f, 1e-5f);

    knob.setValue (0.0f);
    EXPECT_NEAR (dbOf (wrap.gain.getTargetValue()), -12.0f, 1e-4f);

    // A compressor wrap reads its input and output knobs the same way.
    auto model = std::make_unique<QNAmpCompressorBasic>();
    model->inputBaseDb = 3.0f;
    // The wrap takes ownership and leaves the local pointer null, so later reads go through
    // cw.model.
    QNAmpCompressorWrap cw (std::move (model));
    cw.addInputGainControl (&knob, curve);
    // A falling curve on the same knob: position 10 gives -12 dB at the output while the input
    // gets its base of 3 plus 6, so 9 dB.
    cw.addOutputGainControl (&knob, GainHelperV2 (0.0f, 5.0f, 10.0f, 12.0f, 0.0f, -12.0f));
    knob.setValue (10.0f);
    EXPECT_NEAR (dbOf (cw.model->inputGain.getTargetValue()), 9.0f, 1e-4f);
    EXPECT_NEAR (dbOf (cw.model->outputGain.getTargetValue()), -12.0f, 1e-4f);
    // The first wrap is still attached, so one setValue has updated both wraps.
    EXPECT_NEAR (dbOf (wrap.gain.getTargetValue()), 12.0f, 1e-4f);
}

TEST (AmpBlocks, PanningAndVolume)
{
    Panning pan;
    // Out-of-range positions are held at -100, where the left side is at full level and the right
    // is silent.
    pan.setPan (-150.0f);
    EXPECT_EQ (pan.pan.load(), -100.0f);
    EXPECT_EQ (pan.leftGain.getTargetValue(), 1.0f);
    EXPECT_EQ (pan.rightGain.getTargetValue(), 0.0f);
    // Only the side away from the pan position is lowered: at 50 the left gain is 1 - 50 / 100 =
    // 0.5 and the right stays at 1.
    pan.setPan (50.0f);
    EXPECT_FLOAT_EQ (pan.leftGain.getTargetValue(), 0.5f);
    EXPECT_EQ (pan.rightGain.getTargetValue(), 1.0f);
    pan.setRampLengthForRate (44100.0f);
    // 2205 samples are 0.05 s at 44100 Hz.
    EXPECT_EQ (pan.leftGain.getRampLength(), 2205);

    VolCtrl vol;
    vol.lowerBound = -60.0f;
    vol.upperBound = 6.0f;
    // Knob 0 gives the lower bound, 5 gives 0 dB and 10 the upper bound. The 0.1 row fixes the
    // steep start of the curve: a straight line from -60 to 0 dB would read -58.8 there, not -33.
    const std::pair<float, float> cases[] = { { 0.0f, -60.0f }, { 0.1f, -33.0f }, { 5.0f, 0.0f }, { 10.0f, 6.0f } };
    for (auto [knob, db] : cases)
    {
        vol.updateGain (knob);
        EXPECT_NEAR (dbOf (vol.gain.getTargetValue()), db, 1e-4f) << "knob " << knob;
    }

    // Eight samples are too few for a ramp to settle, so the ramp is taken out before the output
    // is read.
    vol.gain.setRampLength (0);
    vol.extraFactor = 0.5f;
    std::vector<float> a (8, 1.0f), b (8, 2.0f), oa (8), ob (8);
    const float* in[2] = { a.data(), b.data() };
    float* out[2] = { oa.data(), ob.data() };
    vol.applyGain (8, in, out);
    // The last case left the knob at 10, so the gain is 6 dB, or 10^0.3. With the extra factor the
    // input 2 becomes 2 * 0.5 * 1.995.
    EXPECT_NEAR (ob[7], 2.0f * 0.5f * std::pow (10.0f, 0.3f), 1e-5f);
}

TEST (Switches, EnablingCrossfadesToTheProcessedPathToTheSample)
{
    SwitchableAmpProcessor sw;
    ProbeBlock doubler (2.0f);
    sw.addSubProcessor (&doubler);

    EXPECT_EQ (runOnes (sw, 100, 100)[50], 1.0f); // starts bypassed
    EXPECT_EQ (doubler.resets, 0);

    sw.setEnabled (true);
    sw.setEnabled (true); // one fade only
    // The fade ends at sample 4410, inside the fifteenth block of 300, so its end must be found
    // within a block and not at a border.
    const auto out = runOnes (sw, 5000, 300);
    // A linear table of 0.1 s has 4410 entries at 44100 Hz. The dry path contributes 1 and the
    // doubled path 2, so the expected output is fadeOut + 2 * fadeIn.
    QNCrossFade table (0.1f, Linear);
    for (int i = 0; i < 4410; i += 97)
        ASSERT_FLOAT_EQ (out[(size_t) i], table.fadeOut[(size_t) i] + 2.0f * table.fadeIn[(size_t) i]);
    EXPECT_EQ (out[4409], 2.0f);
    EXPECT_EQ (out[4410], 2.0f);
    // Frames never exceed 512 samples.
    for (int n : doubler.sizes)
        EXPECT_LE (n, 512);

    sw.setEnabled (false);
    // Ten blocks of 441 end exactly with the fade. No settled bypassed block has run yet, which is
    // why the reset count below is still 0: the children were audible until the last sample.
    const auto off = runOnes (sw, 4410, 441);
    EXPECT_EQ (off[0], 2.0f);
    EXPECT_EQ (off[4409], 1.0f);
    EXPECT_EQ (doubler.resets, 0);
    runOnes (sw, 10, 10); // first settled bypassed frame resets the children once
    runOnes (sw, 10, 10);
    EXPECT_EQ (doubler.resets, 1);
}

TEST (Switches, NodeChangeWarmsUpThenCrossfadesThenResetsTheOldNode)
{
    ProbeBlock a (1.0f), b (3.0f);
    SwitchableNodes nodes ({ &a, &b });
    nodes.setSampleRate (44100.0f);
    nodes.selectNode (0);
    EXPECT_EQ (runOnes (nodes, 64, 64)[10], 1.0f); // first selection: no fade
    EXPECT_EQ (nodes.getCurrentNode(), 0);

    nodes.selectNode (0); // the current node: nothing
    nodes.selectNode (1);
    // 9000 samples hold three phases: the old node alone for 4410 samples while the new one warms
    // up, a crossfade of 4410, then the new node alone from 8820. In blocks of 256 the last one,
    // from 8960, is the first to start after the fade, and leaves room for the old node's reset.
    const auto out = runOnes (nodes, 9000, 256);
    QNCrossFade table (0.1f, Linear);
    for (int t = 0; t < 9000; ++t)
    {
        float expected = 1.0f;
        if (t >= 8820)
            expected = 3.0f;
        else if (t >= 4410)
            expected = table.fadeOut[(size_t) (t - 4410)] + 3.0f * table.fadeIn[(size_t) (t - 4410)];
        ASSERT_FLOAT_EQ (out[(size_t) t], expected) << "sample " << t;
    }
    EXPECT_EQ (a.resets, 1); // in the first settled block
    EXPECT_EQ (b.resets, 0);
}

TEST (Switches, AStateSetBeforeAnyAudioHoldsFromTheFirstSample)
{
    // A stage built bypassed and switched on before it has processed anything (the default
    // settings, a restored state) has no bypassed sound to fade from.
    SwitchableAmpProcessor sw;
    ProbeBlock doubler (2.0f);
    sw.addSubProcessor (&doubler);
    sw.setEnabled (true);
    EXPECT_EQ (runOnes (sw, 64, 64)[0], 2.0f);

    // Likewise a node chosen after the builder's own first choice, before any audio.
    ProbeBlock a (1.0f), b (3.0f);
    SwitchableNodes nodes ({ &a, &b });
    nodes.setSampleRate (44100.0f);
    nodes.selectNode (0);
    // Takes over the first choice without processing audio, so the next selection finds a current
    // node that has not been heard and may replace it at once.
    nodes.applyPendingSelection();
    nodes.selectNode (1);
    EXPECT_EQ (runOnes (nodes, 64, 64)[0], 3.0f);
    // Once audio has passed, a change warms up and fades again.
    nodes.selectNode (0);
    // The first sample after the change still comes from the old node, because the warm-up goes
    // before the fade.
    EXPECT_EQ (runOnes (nodes, 64, 64)[0], 3.0f);
}

TEST (Switches, SelectionIndicesAreCheckedAndHandedOverSafely)
{
    ProbeBlock a (1.0f), b (3.0f);
    SwitchableNodes nodes ({ &a, &b });
    // Indices past either end are held at the nearest node. With no nodes at all the selection
    // reads -1 and the signal passes unchanged.
    nodes.selectNode (57);
    EXPECT_EQ (nodes.getSelectedNode(), 1);
    nodes.selectNode (-4);
    EXPECT_EQ (nodes.getSelectedNode(), 0);

    SwitchableNodes empty ({});
    empty.selectNode (3);
    EXPECT_EQ (empty.getSelectedNode(), -1);
    EXPECT_EQ (runOnes (empty, 16, 16)[0], 1.0f);

    // Selections from another thread while the audio side processes.
    std::atomic<bool> stop { false };
    // i % 7 - 2 runs from -2 to 4, so the thread asks for indices below, inside and above the
    // range of two nodes.
    std::thread selector ([&] {
        for (int i = 0; ! stop.load(); ++i)
            nodes.selectNode (i % 7 - 2);
    });
    const auto out = runOnes (nodes, 44100, 128);
    stop = true;
    // Join before the asserts: a failing ASSERT returns from the test, and destroying a
    // std::thread that is still joinable ends the program.
    selector.join();
    // A fade between 1 and 3 whose weights add up to 1 stays between them, so a value outside,
    // beyond a margin of 0.01 for rounding, means a broken handover.
    for (float v : out)
        ASSERT_TRUE (v >= 0.99f && v <= 3.01f);
}

TEST (Oversampler, InnerBlockSeesFourTimesTheRateInPiecesOf512)
{
    ProbeBlock inner;
    QNOverSamplingProcessor os (&inner);
    EXPECT_EQ (inner.sampleRate, 176400.0f);
    // Construction has already passed the high rate on, so the count starts again from here.
    inner.rateCalls = 0;

    runOnes (os, 512, 512);
    // 512 samples at four times the rate are 2048, cut into four pieces. 100 samples become 400,
    // which fit in one.
    EXPECT_EQ (inner.sizes, (std::vector<int> { 512, 512, 512, 512 }));
    inner.sizes.clear();
    runOnes (os, 100, 100);
    EXPECT_EQ (inner.sizes, (std::vector<int> { 400 }));

    // Earlier steps may have reset the probe, so only the difference counts. An unchanged rate
    // still resets the inner block once, but is not passed on to it.
    const int resets = inner.resets;
    os.setSampleRate (44100.0f);
    EXPECT_EQ (inner.rateCalls, 0);
    EXPECT_EQ (inner.resets, resets + 1);
    os.setSampleRate (48000.0f);
    EXPECT_EQ (inner.sampleRate, 192000.0f);
}

TEST (Oversampler, AnInnerBlockThatAsksForLongerPiecesGetsThemUpToTheFactorTimes512)
{
    // Asked piece length, host block, the pieces the inner block sees.
    struct Case
    {
        int asked, block;
        std::vector<int> pieces;
    };
    // The asked length is an upper limit on a piece, held between 512 and 4 * 512 = 2048. A host
    // block of 100 gives 400 samples and stays one piece even when 1024 is asked.
    const Case cases[] = {
        { 1024, 256, { 1024 } },
        { 1024, 512, { 1024, 1024 } },
        { 1024, 100, { 400 } },
        { 100000, 512, { 2048 } }, // at most factor * 512
        { 1, 256, { 512, 512 } }, // never below 512
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked);
        ProbeBlock inner;
        QNOverSamplingProcessor os (&inner, QNPolyphaseOversampler::Design::maximumQuality (2), c.asked);
        runOnes (os, c.block, c.block);
        EXPECT_EQ (inner.sizes, c.pieces);
    }
}

namespace
{
/** Two channels of n noise samples in [-1, 1), twice: a for one resampler, b for the other. */
struct TwinNoise
{
    std::vector<float> a[2], b[2];
    TwinNoise (int n, std::mt19937& random)
    {
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        for (int c = 0; c < 2; ++c)
        {
            a[c].resize ((size_t) n);
            for (auto& v : a[c])
                v = dist (random);
            // A copy and not a second draw, so both resamplers start from identical samples. The
            // generator is passed by reference and runs on, so successive blocks carry new noise.
            b[c] = a[c];
        }
    }
};
} // namespace

TEST (Oversampler, ResamplesExactlyAsJuceOversamplingOfTheSameStages)
{
    // Ours against JUCE's, mono and stereo, through blocks of odd lengths,
    // with a nonlinear step at the high rate and a reset half-way: the
    // four-fold maximum quality cascade, and the 57 Tweed's eight-fold one.
    using Design = QNPolyphaseOversampler::Design;
    for (const Design& design : { Design::maximumQuality (2), GAMP_57::gainStageResampling() })
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << design.factor() << "x, channels " << channels);
            std::mt19937 random (3);
            QNPolyphaseOversampler ours (512, design);
            juce::dsp::Oversampling<float> theirs (2);
            // JUCE asks for the stages to be cleared before custom ones are added to an object
            // built with the channel count alone.
            theirs.clearOversamplingStages();
            for (int s = 0; s < design.numStages; ++s)
            {
                const auto& d = design.stages[s];
                theirs.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, d.widthUp,
                                             d.stopbandUp, d.widthDown, d.stopbandDown);
            }
            theirs.initProcessing (512);
            const int factor = ours.getFactor();
            ASSERT_EQ ((size_t) factor, theirs.getOversamplingFactor());
            int count = 0;
            for (int n : { 512, 37, 1, 256, 511, 100, 512, 3 })
            {
                // The reset comes before the sixth block, when both resamplers carry state from
                // the earlier blocks. If one left some of it behind, the following samples would
                // differ.
                if (count++ == 5)
                {
                    ours.reset();
                    theirs.reset();
                }
                TwinNoise blocks (n, random);
                auto& a = blocks.a;
                auto& b = blocks.b;
                float* pa[2] = { a[0].data(), a[1].data() };
                float* pb[2] = { b[0].data(), b[1].data() };
                float* const* up = ours.processUp (pa, channels, n);
                juce::dsp::AudioBlock<float> block (pb, (size_t) channels, (size_t) n);
                auto theirUp = theirs.processSamplesUp (block);
                ASSERT_EQ (theirUp.getNumSamples(), (size_t) (factor * n));
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < factor * n; ++i)
                    {
                        // Compared before shaping and for exact equality, so a failure here points
                        // to the way up.
                        ASSERT_EQ (up[c][i], theirUp.getSample (c, i)) << n << " up " << i;
                        // The same shaped value goes into both high-rate buffers, so a later
                        // mismatch can only come from the way down. Writing to up works because
                        // processDown reads its input from that buffer.
                        const float shaped = std::tanh (3.0f * up[c][i]);
                        up[c][i] = shaped;
                        theirUp.setSample (c, i, shaped);
                    }
                ours.processDown (pa, channels, n);
                theirs.processSamplesDown (block);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ (a[c][(size_t) i], b[c][(size_t) i]) << n << " down " << i;
            }
        }
}

TEST (Oversampler, TheShortRecursionStaysWithinRoundingOfTheExactForm)
{
    // The same cascades both ways, through blocks shorter and longer than the
    // short form's lag and than its spread form's lead (24, 25, 17: a block
    // as long as the lead, one longer, an odd one past a stage's lead), with
    // a nonlinear step at the high rate and a reset half-way; one channel,
    // two, and the two alternating (the left lanes must carry over between
    // mono and stereo calls).
    using Design = QNPolyphaseOversampler::Design;
    for (const Design& design : { Design::maximumQuality (1), Design::maximumQuality (2), Design::maximumQuality (3),
                                  GAMP_57::gainStageResampling() })
        for (int mode : { 1, 2, 3 })
        {
            SCOPED_TRACE (testing::Message() << design.factor() << "x, mode " << mode);
            std::mt19937 random (4);
            QNPolyphaseOversampler exact (512, design), fast (512, design.withShortRecursion());
            const int factor = exact.getFactor();
            ASSERT_EQ (fast.getFactor(), factor);
            double worst = 0.0, peak = 0.0;
            int count = 0;
            for (int n : { 512, 37, 1, 8, 256, 511, 7, 100, 512, 3, 9, 300, 24, 25, 17 })
            {
                if (count == 7)
                {
                    exact.reset();
                    fast.reset();
                }
                // Read count before it is incremented: in mode 3 even blocks are mono and odd ones
                // stereo.
                const int channels = mode == 3 ? 1 + count % 2 : mode;
                ++count;
                TwinNoise blocks (n, random);
                auto& a = blocks.a;
                auto& b = blocks.b;
                float* pa[2] = { a[0].data(), a[1].data() };
                float* pb[2] = { b[0].data(), b[1].data() };
                float* const* upA = exact.processUp (pa, channels, n);
                float* const* upB = fast.processUp (pb, channels, n);
                auto compare = [&] (float x, float y) {
                    worst = std::max (worst, std::abs ((double) x - (double) y));
                    // The peak is taken from the exact form only, so an error in the fast form
                    // cannot loosen its own bound.
                    peak = std::max (peak, (double) std::abs (x));
                };
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < factor * n; ++i)
                    {
                        compare (upA[c][i], upB[c][i]);
                        // Here each form shapes its own samples, so a small difference travels on
                        // through the tanh, which can enlarge it up to three times, and into the
                        // way down.
                        upA[c][i] = std::tanh (3.0f * upA[c][i]);
                        upB[c][i] = std::tanh (3.0f * upB[c][i]);
                    }
                exact.processDown (pa, channels, n);
                fast.processDown (pb, channels, n);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < n; ++i)
                        compare (a[c][(size_t) i], b[c][(size_t) i]);
            }
            // Guards against an empty pass: silent outputs would agree perfectly.
            EXPECT_GT (peak, 0.5);
            EXPECT_LT (worst, 1.0e-6 * peak); // -120 dB
        }
}

TEST (Oversampler, DcAndPassBandComeThroughAfterTheLatency)
{
    ProbeBlock inner;
    QNOverSamplingProcessor os (&inner);
    const auto dc = runOnes (os, 8192, 512);
    EXPECT_NEAR (dc.back(), 1.0f, 1e-3f);

    // Clears the settled constant, which would otherwise ring into the sine.
    os.reset();
    const float latency = os.getLatencyInSamples();
    EXPECT_GT (latency, 0.0f);
    EXPECT_LT (latency, 64.0f);

    // A 1 kHz sine keeps its level (pass band) and arrives `latency` samples late.
    const int n = 8192;
    std::vector<float> x ((size_t) n), y ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = y[(size_t) i] = std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * (float) i / 44100.0f);
    for (int done = 0; done < n; done += 512)
        os.process (512, y.data() + done);
    float peak = 0.0f, err = 0.0f;
    // The delay is rounded to whole samples, so up to half a sample remains. At 1 kHz that is
    // about 0.07 rad, an error of up to 0.07 on a full-level sine, hence the limit of 0.1 below.
    const int d = (int) std::round (latency);
    // Skips the settling half. It also keeps i - d inside x, since the latency is below 64.
    for (int i = 4096; i < n; ++i)
    {
        peak = std::max (peak, std::abs (y[(size_t) i]));
        err = std::max (err, std::abs (y[(size_t) i] - x[(size_t) (i - d)]));
    }
    EXPECT_NEAR (dbOf (peak), 0.0f, 0.1f);
    EXPECT_LT (err, 0.1f);
}

TEST (AmpFilter, FrequencyClampsAndKnobCurves)
{
    QNAmpFilter f;
    f.createLPF (44100.0f, 400.0f, 0.3f, 2);
    f.changeFreq (5.0f);
    EXPECT_EQ (f.frequency, 20.0f);
    f.changeFreq (30000.0f);
    EXPECT_EQ (f.frequency, 20000.0f);

    SingleValueControl knob (5.0f);
    f.addFreqControl (&knob, GainHelperV2 (0.0f, 5.0f, 10.0f, 100.0f, 400.0f, 1600.0f));
    EXPECT_NEAR (f.frequency, 400.0f, 0.01f);
    knob.setValue (10.0f);
    EXPECT_NEAR (f.frequency, 1600.0f, 0.05f);
    // Half-way between 100 and 400 Hz the filter follows the logarithmic reading, 200 Hz, where
    // the linear one would be 250.
    knob.setValue (2.5f);
    EXPECT_NEAR (f.frequency, 200.0f, 0.01f);

    QNAmpFilter shelf;
    shelf.baseGainDb = -3.0f;
    shelf.frequency = shelf.baseFrequency = 1000.0f;
    shelf.createBiquad (QNAmpFilter::peak, 44100.0f);
    SingleValueControl gainKnob (0.0f);
    shelf.addGainControl (&gainKnob, GainHelperV2 (0.0f, 5.0f, 10.0f, -12.0f, 0.0f, 12.0f));
    // The knob's dB value is added to the base gain: -3 - 12 = -15 here, and -3 + 12 = 9 at
    // position 10.
    EXPECT_NEAR (shelf.gainDb, -15.0f, 1e-5f);
    gainKnob.setValue (10.0f);
    EXPECT_NEAR (shelf.gainDb, 9.0f, 1e-5f);
    // No audio runs in this test, so the waiting design has to be taken over by hand before the
    // response is read.
    shelf.applyPendingDesign();
    // The frequency is given in radians per sample, about 0.142 for 1 kHz at 44100 Hz. At its
    // centre a peak filter has its full gain.
    EXPECT_NEAR (shelf.getFilter()->magnitudeResponse (2.0f * juce::MathConstants<float>::pi * 1000.0f / 44100.0f), 9.0f, 0.01f);
}

TEST (AmpFilter, FirstOrderLowPassAndGlideOnChange)
{
    QNAmpFilter f;
    f.createLPF (44100.0f, 750.0f, 7.0f, 1);
    auto* lpf = dynamic_cast<QNAmpLPF*> (f.getFilter());
    ASSERT_NE (lpf, nullptr);
    // The q of 7 passed above is not kept for first order, where it reads 1.
    EXPECT_EQ (f.q, 1.0f);
    // response takes the frequency as a fraction of the rate. A first-order low-pass is 3.01 dB
    // down at its corner.
    EXPECT_NEAR (20.0 * std::log10 (std::abs (lpf->getDesign().response (750.0 / 44100.0))), -3.0103, 0.01);

    f.changeFreq (1500.0f);
    // The design is handed over at the next block and then glides.
    EXPECT_NEAR (20.0 * std::log10 (std::abs (lpf->getDesign().response (750.0 / 44100.0))), -3.0103, 0.01);
    std::vector<float> x (64, 0.0f);
    f.process (64, x.data());
    EXPECT_NEAR (20.0 * std::log10 (std::abs (lpf->getDesign().response (1500.0 / 44100.0))), -3.0103, 0.01);

    QNAmpFilter band;
    band.createBPF (44100.0f, 500.0f, 2000.0f);
    auto* bpf = dynamic_cast<QNAmpBPF*> (band.getFilter());
    ASSERT_NE (bpf, nullptr);
    const auto before = bpf->getDesign().response (1000.0 / 44100.0);
    // A band-pass keeps its two edges when asked for another frequency. The block after it gives a
    // pending design the chance to show itself, and the response must still be identical.
    band.changeFreq (5000.0f);
    band.process (64, x.data());
    EXPECT_EQ (bpf->getDesign().response (1000.0 / 44100.0), before);
    // A new rate does redesign the band, and the result is read without processing a block first.
    band.setSampleRate (48000.0f);
    EXPECT_NE (bpf->getDesign().response (1000.0 / 44100.0), before);
}

TEST (AmpFilter, KnobChangesFromAnotherThreadAreHandedOverWhileProcessing)
{
    SingleValueControl knob (5.0f);
    QNAmpFilter lowPass, bell;
    lowPass.createLPF (44100.0f, 1000.0f, 1.0f, 2);
    lowPass.addFreqControl (&knob, GainHelperV2 (0.0f, 5.0f, 10.0f, 200.0f, 1000.0f, 5000.0f));
    bell.frequency = bell.baseFrequency = 1000.0f;
    bell.createBiquad (QNAmpFilter::peak, 44100.0f);
    bell.addGainControl (&knob, GainHelperV2 (0.0f, 5.0f, 10.0f, -12.0f, 0.0f, 12.0f));
    MasterControl master (GainHelperV2 (0.0f, 5.0f, 10.0f, -6.0f, 0.0f, 6.0f), 5.0f);
    SwitchableAmpProcessor stage;
    stage.addSubProcessor (&lowPass);
    stage.addSubProcessor (&bell);
    stage.addSubProcessor (&master);

    std::atomic<bool> stop { false };
    // One thread moves the shared knob over 0 to 10, the master over 0 to 6 and switches the stage
    // off on one pass in three, so filter designs, gain targets and fades change while audio runs.
    std::thread ui ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            knob.setValue ((float) (i % 11));
            master.setValue ((float) (i % 7));
            stage.setEnabled (i % 3 != 0);
        }
    });
    const auto out = runOnes (stage, 44100, 256);
    stop = true;
    ui.join();
    // The curves allow at most 12 dB from the bell and 6 dB from the master, a factor of about 8,
    // so 20 leaves room for transients but catches a filter that runs away.
    for (float v : out)
        ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 20.0f);

    // Once the changes stop, the last knob position is what the audio side runs.
    knob.setValue (10.0f);
    stage.setEnabled (true);
    // 8192 samples outlast a 4410-sample fade and give the filters blocks in which to take over
    // the last knob position.
    runOnes (stage, 8192, 512);
    EXPECT_NEAR (lowPass.frequency, 5000.0f, 0.5f);
    EXPECT_NEAR (bell.getFilter()->magnitudeResponse (2.0f * juce::MathConstants<float>::pi * 1000.0f / 44100.0f), 12.0f, 0.01f);
}
