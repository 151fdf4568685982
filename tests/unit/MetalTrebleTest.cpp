// The three-channel "Metal Treble" head: its entry point, its knob curves
// against hand-computed values, its equalisers measured, the parallel bass
// boost, the settled channel and voicing changes, distortion, aliasing and
// robustness, and node 4 of the amplifier stage.

#include <gtest/gtest.h>

#include "CMModelARSmooth.h"
#include "support/StoredAmpModel.h"
#include "support/ToneAmplitude.h"
#include "QNZuvazaAmpModule.h"
#include "QNZuvazaAmpTriple.h"
#include "QNZuvazaAmpTripleModel.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace metal_treble_test
{
using namespace GAMP_MESATRIPLE;
using P = QNZuvazaAmpTriple::ParamIndex;

constexpr double twoPi = 6.283185307179586;
constexpr double pi = 0.5 * twoPi;
// Shared by the default of sine, by amplitudeAt and by makeAmp. A signal measured through
// amplitudeAt must have been rendered at this rate, or the frequency looked for is shifted.
constexpr double rate = 48000.0;

// Takes an amplitude ratio, not a power: 10 gives 20 dB and 0.5 gives -6.02 dB. A ratio of 0 gives
// minus infinity.
double db (double g) { return 20.0 * std::log10 (g); }

std::vector<float> sine (size_t n, double hz, double amplitude, double sampleRate = rate)
{
    std::vector<float> v (n);
    // The phase comes from the sample index rather than from a running sum, so long tones gather
    // no rounding drift and each signal starts at phase zero.
    for (size_t i = 0; i < n; ++i)
        v[i] = (float) (amplitude * std::sin (twoPi * hz * (double) i / sampleRate));
    return v;
}

void run (AmpProcessor& block, std::vector<float>& x, int piece = 256)
{
    // Works in place and keeps the block's state between pieces. The last piece may be shorter:
    // 3000 samples in pieces of 256 make eleven full ones and one of 184. The piece must be above
    // zero or the loop does not advance.
    for (size_t done = 0; done < x.size(); done += (size_t) piece)
        block.process ((int) std::min<size_t> ((size_t) piece, x.size() - done), x.data() + done);
}

double amplitudeAt (const std::vector<float>& x, size_t from, size_t n, double hz)
{
    return toneamplitude::amplitudeAt (x, from, n, hz, rate);
}

/** Gain of a linear block at hz in dB, after half a second (longer than every glide). */
double responseDb (AmpProcessor& block, double hz)
{
    // Clears what an earlier measurement left in the block, since the same filter is measured at
    // more than one frequency.
    block.reset();
    const size_t settle = (size_t) rate / 2;
    // The window holds a whole number of cycles and lasts about half a second or more, so the tone
    // does not leak into its own measurement. At 1000 Hz that is 500 cycles in 24000 samples; at
    // 750.5 Hz it is 376 cycles, rounded to 24048 samples.
    const size_t n = (size_t) std::llround (std::ceil (hz * 0.5) * rate / hz);
    auto x = sine (settle + n, hz, 0.1);
    run (block, x, 512);
    // Divides by the input amplitude of 0.1, so that unity gain reads 0 dB.
    return db (amplitudeAt (x, settle, n, hz) / 0.1);
}

/** A head at 48 kHz, its channel and mode chosen before it first runs (no crossfade). */
std::unique_ptr<QNZuvazaAmpTriple> makeAmp (int channel = 2, int mode = 0)
{
    auto amp = std::make_unique<QNZuvazaAmpTriple>();
    amp->setSampleRate ((float) rate);
    // Parameters lie in blocks of seven for each channel, so the mode of channel c is 7 * c places
    // after Ch1Mode. The channel counts from 0 here, although the enum names count from 1.
    amp->setParam (P::ChannelIndex, (float) channel);
    amp->setParam ((P) (P::Ch1Mode + 7 * channel), (float) mode);
    return amp;
}

/** setParam index of a channel's value: 0 mode, 1 presence, 2 master, 3 gain, 4 bass, 5 mid, 6 treble. */
P param (int channel, int slot) { return (P) (P::Ch1Mode + 7 * channel + slot); }
// Offsets into a channel's block of seven, for param(). For example param (1, bassSlot) is Ch1Mode
// + 7 + 4, which is Ch2Bass.
constexpr int modeSlot = 0, presenceSlot = 1, masterSlot = 2, gainSlot = 3, bassSlot = 4, midSlot = 5, trebleSlot = 6;

// Reads the value the ramp is heading for, not where it is now, so a knob's effect can be checked
// straight after setParam without running audio.
float gainDb (const QNRampedValue& g) { return (float) db (g.getTargetValue()); }

/** The eight sub-paths: channel, mode and name. */
struct SubPath
{
    // Both count from 0. Channel 0 has modes 0 and 1, the other two channels have modes 0 to 2.
    int channel, mode;
    const char* name;
};
const SubPath subPaths[] = { { 0, 0, "Ch1 Pushed" }, { 0, 1, "Ch1 Clean" }, { 1, 0, "Ch2 Mod" }, { 1, 1, "Ch2 Vin" },
                             { 1, 2, "Ch2 Raw" },    { 2, 0, "Ch3 Mod" },   { 2, 1, "Ch3 Vin" }, { 2, 2, "Ch3 Raw" } };

/** Lets every ramp and glide settle. */
void settle (AmpProcessor& p)
{
    // A quarter of a second at 48 kHz. The silence is really processed, so filter and envelope
    // state moves on too; callers that need a clean start call reset() afterwards.
    std::vector<float> silence (12000, 0.0f);
    run (p, silence, 512);
}

//==============================================================================
TEST (MetalTreble, ChannelAndModeValuesAreHeldInsideTheirSwitches)
{
    // Applied in turn to one head (built on channel 3; modes 1, 2, 0).
    const struct { P index; float value; int channel, expected; } rows[] = {
        { P::ChannelIndex, -1.0f, -1, 0 },    { P::ChannelIndex, 3.7f, -1, 2 },     { P::ChannelIndex, 1.9f, -1, 1 },
        { P::ChannelIndex, NAN, -1, 1 },      { P::ChannelIndex, INFINITY, -1, 2 }, { P::ChannelIndex, -1.0e30f, -1, 0 },
        { P::Ch1Mode, 0.99f, 0, 0 },          { P::Ch1Mode, 2.0f, 0, 1 },           { P::Ch1Mode, 0.0f, 0, 0 },
        { P::Ch1Mode, 5.0f, 0, 1 },           { P::Ch1Mode, NAN, 0, 1 },            { P::Ch2Mode, -3.0f, 1, 0 },
        { P::Ch2Mode, 7.0f, 1, 2 },           { P::Ch2Mode, 1.5f, 1, 1 },           { P::Ch2Mode, -INFINITY, 1, 0 },
        { P::Ch3Mode, 1.0e30f, 2, 2 },        { P::Ch3Mode, NAN, 2, 2 },
    };
    // One head takes all rows, so a NaN row expects what the row before it left: 1.9 selects
    // channel 1, and the NaN after it must leave 1. Finite values are held to the range and lose
    // their fraction; infinities go to the nearest end.
    QNZuvazaAmpTriple modes;
    for (const auto& row : rows)
    {
        modes.setParam (row.index, row.value);
        // A row's channel of -1 marks a channel selector row; otherwise it names the channel whose
        // mode is read back.
        const int got = row.channel < 0 ? modes.getChannel() : modes.getChannelMode (row.channel);
        EXPECT_EQ (got, row.expected) << row.index << " " << row.value;
        if (row.channel >= 0) // the switch runs what the accessor reports
            EXPECT_EQ (modes.channelModule (row.channel).modeSwitch->getSelectedNode(), row.expected);
        else
            EXPECT_EQ (modes.channelSwitch->getSelectedNode(), row.expected);
    }

    // Indices outside the list and bad knob values change nothing.
    QNZuvazaAmpTriple amp;
    // The 22 parameters have indices 0 to 21, so this is the first one past the end, and the next
    // line tries the one before the start.
    amp.setParam ((P) 22, 7.0f);
    amp.setParam ((P) -1, 7.0f);
    // Knobs differ from the switches here: an infinity is ignored like NaN, where the channel
    // selector takes it as its upper or lower end.
    amp.setParam (P::Ch2Bass, NAN);
    amp.setParam (P::Ch2Bass, INFINITY);
    amp.setParam (P::Ch2Master, -INFINITY);
    EXPECT_EQ (amp.getChannel(), 2);
    EXPECT_FLOAT_EQ (amp.channel2.raw.bass.getValue(), 5.0f);
    EXPECT_FLOAT_EQ (amp.channel2.master.getValue(), 5.0f);
    // Finite values outside the 0 to 10 knob range are clamped rather than ignored: 25 becomes 10
    // and -4 becomes 0.
    amp.setParam (P::Ch3Treble, 25.0f);
    amp.setParam (P::Ch3Gain, -4.0f);
    EXPECT_FLOAT_EQ (amp.channel3.mod.treble.getValue(), 10.0f);
    EXPECT_FLOAT_EQ (amp.channel3.vin.gain.getValue(), 0.0f);
}

TEST (MetalTreble, ConstructionAndTheParameterDefaults)
{
    QNZuvazaAmpTriple amp;
    // A newly built head does not start on the parameter defaults: its modes are 1, 2 and 0, while
    // the default rows below put all three at 0. Both states are pinned because a head can run
    // before any parameter reaches it.
    EXPECT_EQ (amp.getChannel(), 2);
    EXPECT_EQ (amp.getChannelMode (0), 1);
    EXPECT_EQ (amp.getChannelMode (1), 2);
    EXPECT_EQ (amp.getChannelMode (2), 0);
    // A channel outside 0 to 2 is answered with -1 instead of a mode.
    EXPECT_EQ (amp.getChannelMode (3), -1);
    // The built gains are 3, 0 and 10 for the three channels. The knob curve test puts them back
    // before each row, so its builtGain list must agree with these.
    EXPECT_FLOAT_EQ (amp.channel1.clean.gain.getValue(), 3.0f);
    EXPECT_FLOAT_EQ (amp.channel2.vin.gain.getValue(), 0.0f);
    EXPECT_FLOAT_EQ (amp.channel3.raw.gain.getValue(), 10.0f);

    // The model's 22 parameter defaults in row order.
    const std::pair<P, float> defaults[] = {
        { P::ChannelIndex, 2 }, { P::Ch3Presence, 5 }, { P::Ch3Master, 5 }, { P::Ch3Gain, 10 }, { P::Ch2Presence, 5 },
        { P::Ch2Master, 5 },    { P::Ch2Gain, 10 },    { P::Ch1Presence, 5 }, { P::Ch1Master, 5 }, { P::Ch1Gain, 5 },
        { P::Ch3Bass, 5 },      { P::Ch3Mid, 5 },      { P::Ch3Treble, 5 },   { P::Ch2Bass, 5 },   { P::Ch2Mid, 5 },
        { P::Ch2Treble, 5 },    { P::Ch1Bass, 5 },     { P::Ch1Mid, 5 },      { P::Ch1Treble, 5 }, { P::Ch3Mode, 0 },
        { P::Ch2Mode, 0 },      { P::Ch1Mode, 0 },
    };
    // Applying the defaults moves channel 1 from Clean to Pushed and channel 2 from Raw to Mod;
    // channel 3 is on Mod both before and after.
    for (const auto& [index, value] : defaults)
        amp.setParam (index, value);
    EXPECT_EQ (amp.getChannel(), 2);
    EXPECT_EQ (amp.getChannelMode (2), 0) << "channel 3 on Mod";
    EXPECT_EQ (amp.getChannelMode (0), 0) << "channel 1 on Pushed";
    EXPECT_EQ (amp.getChannelMode (1), 0) << "channel 2 on Mod";
}

TEST (MetalTreble, AKnobReachesEverySubPathOfItsChannelOnly)
{
    QNZuvazaAmpTriple amp;
    // Channel 1 is selected while channel 2's bass is turned, which shows that knobs also reach
    // the voicings of a channel that is not playing.
    amp.setParam (P::ChannelIndex, 0);
    amp.setParam (P::Ch2Bass, 10.0f);
    // The voicings are different types; the casts give the list one element type so that a single
    // loop can read their common base.
    for (Voicing* v : { (Voicing*) &amp.channel2.mod, (Voicing*) &amp.channel2.vin, (Voicing*) &amp.channel2.raw })
    {
        EXPECT_FLOAT_EQ (v->bass.getValue(), 10.0f) << v->table.name;
        EXPECT_NEAR (v->preEQ.filters[0].gainDb, -15.0f, 1e-4f) << v->table.name;
    }
    // Raw has no separate bass boost; its first band follows the bass knob instead, from -6 dB at
    // 0 to 0 dB at 10.
    EXPECT_NEAR (gainDb (amp.channel2.raw.gain.band (0).model->outputGain), 0.0f, 1e-4f);
    // The boost level is a gain part plus a bass part: -36 dB for gain 0, which is channel 2's
    // built value, and +6 dB for bass 10.
    EXPECT_NEAR (gainDb (amp.channel2.mod.bassBoost->core.getModel().outputGain), -30.0f, 1e-3f) << "gain 0, bass 10";
    for (Voicing* v : { (Voicing*) &amp.channel3.mod, (Voicing*) &amp.channel1.pushed })
        EXPECT_FLOAT_EQ (v->bass.getValue(), 5.0f);
}

//==============================================================================
TEST (MetalTreble, KnobCurvesGiveTheHandComputedValues)
{
    using Reader = std::function<float (QNZuvazaAmpTriple&)>;
    // Bands count from 0 here, while the row names count from 1: "band 3 out" reads band 2.
    auto bandOut = [] (Voicing& v, int band) { return gainDb (v.gain.band (band).model->outputGain); };
    auto lowPass = [] (Voicing& v, int band) { return v.gain.clipperLowPass (band)->frequency; };

    struct Row
    {
        const char* name;
        // Applied on top of the construction values, in order. The list must not be empty, because
        // the failure message prints the value of its first entry.
        std::vector<std::pair<P, float>> settings;
        // Called only after the settings are in, and given the head then, so rows can be listed
        // before the head exists.
        Reader read;
        float expected, tolerance;
    };
    std::vector<Row> rows;
    auto add = [&] (const char* name, std::vector<std::pair<P, float>> s, Reader r, float e, float tol = 1e-3f) {
        rows.push_back ({ name, std::move (s), std::move (r), e, tol });
    };

    // Channel 1.
    add ("Clean low-pass g10 t10", { { P::Ch1Gain, 10 }, { P::Ch1Treble, 10 } },
         [] (auto& a) { return a.channel1.clean.preEQ.filters[5].frequency; }, 4400.0f, 0.5f);
    add ("Clean low-pass g10 t0", { { P::Ch1Gain, 10 }, { P::Ch1Treble, 0 } },
         [] (auto& a) { return a.channel1.clean.preEQ.filters[5].frequency; }, 800.0f, 0.5f);
    add ("Clean pre-eq 1 g10 b10", { { P::Ch1Gain, 10 }, { P::Ch1Bass, 10 } },
         [] (auto& a) { return a.channel1.clean.preEQ.filters[0].gainDb; }, 6.0f);
    add ("Clean pre-eq 1 g0 b0", { { P::Ch1Gain, 0 }, { P::Ch1Bass, 0 } },
         [] (auto& a) { return a.channel1.clean.preEQ.filters[0].gainDb; }, -25.0f);
    add ("Clean band 3 out g10 t0", { { P::Ch1Gain, 10 }, { P::Ch1Treble, 0 } },
         [=] (auto& a) { return bandOut (a.channel1.clean, 2); }, 3.0f);
    // One value for each gain in ch1Gains. Pushed is a straight 4.2 dB per knob step, so 2.5 gives
    // 10.5 dB. Clean bends at 2.5: its pre-gain rises from -9 through 3 to 42 dB, while its
    // post-gain climbs to -6 dB and then falls to -15 dB.
    const float cleanPre[] = { -9, 3, 42 }, cleanPost[] = { -12, -6, -15 }, pushedPre[] = { 0, 10.5f, 42 };
    const float ch1Gains[] = { 0.0f, 2.5f, 10.0f };
    for (int i = 0; i < 3; ++i)
    {
        add ("Clean pre-gain", { { P::Ch1Gain, ch1Gains[i] } }, [] (auto& a) { return gainDb (a.channel1.clean.gain.pre.gain); }, cleanPre[i]);
        add ("Clean post-gain", { { P::Ch1Gain, ch1Gains[i] } }, [] (auto& a) { return gainDb (a.channel1.clean.gain.post.gain); }, cleanPost[i]);
        add ("Pushed pre-gain", { { P::Ch1Gain, ch1Gains[i] } }, [] (auto& a) { return gainDb (a.channel1.pushed.gain.pre.gain); }, pushedPre[i]);
        add ("Pushed post-gain", { { P::Ch1Gain, ch1Gains[i] } }, [] (auto& a) { return gainDb (a.channel1.pushed.gain.post.gain); }, -6.0f);
        // Tone, presence and master rows use knob positions 0, 5 and 10, while the gain rows in
        // the same pass use ch1Gains.
        const float tone = 5.0f * (float) i;
        add ("Pushed band 1 out", { { P::Ch1Bass, tone } }, [=] (auto& a) { return bandOut (a.channel1.pushed, 0); }, -12.0f + 6.0f * (float) i);
        add ("Pushed presence", { { P::Ch1Presence, tone } }, [=] (auto& a) { return lowPass (a.channel1.pushed, 3); },
             std::array<float, 3> { 3000, 9000, 20000 }[(size_t) i], 1.0f);
        // Channels 1 and 3 are read as a sum, expected to be twice one master curve: -36, 0 and 18
        // dB at knob 0, 5 and 10.
        add ("Masters", { { P::Ch1Master, tone }, { P::Ch3Master, tone } },
             [] (auto& a) { return gainDb (a.channel1.master.gainWrap.gain) + gainDb (a.channel3.master.gainWrap.gain); },
             2.0f * std::array<float, 3> { -18, 0, 9 }[(size_t) i]);
    }

    // Channel 2.
    const struct { float gain, bass, db; } boost[] = { { 0, 0, -54 }, { 5, 5, -27 }, { 10, 5, -18 }, { 10, 10, -12 } };
    // Each level is the sum of a gain part (-36, -27, -18 dB at 0, 5, 10) and a bass part (-18, 0,
    // 6 dB at 0, 5, 10). Gain 10 with bass 10 gives -18 + 6 = -12 dB. Mod and Vin share these
    // numbers.
    for (const auto& b : boost)
    {
        add ("Ch2 Mod boost", { { P::Ch2Gain, b.gain }, { P::Ch2Bass, b.bass } },
             [] (auto& a) { return gainDb (a.channel2.mod.bassBoost->core.getModel().outputGain); }, b.db);
        add ("Ch2 Vin boost", { { P::Ch2Gain, b.gain }, { P::Ch2Bass, b.bass } },
             [] (auto& a) { return gainDb (a.channel2.vin.bassBoost->core.getModel().outputGain); }, b.db);
    }
    // The voice is the channel's mode number: 0 Mod, 1 Vin, 2 Raw. Each treble curve spans 8 dB,
    // from a different starting level.
    const struct { int voice; float t0, t5, t10; } band3[] = { { 0, 8, 12, 16 }, { 1, 2, 6, 10 }, { 2, 6, 10, 14 } };
    // The presence knob moves the low-passes behind bands 2 and 3 of each voicing, in Hz at knob
    // 0, 5 and 10. Only in Vin do both bands get the same frequencies.
    const struct { int voice, band; float p0, p5, p10; } presence[] = {
        { 0, 2, 3500, 9000, 20000 }, { 0, 3, 4500, 9000, 20000 }, { 1, 2, 6000, 9000, 11000 },
        { 1, 3, 6000, 9000, 11000 }, { 2, 2, 3500, 6500, 8500 },  { 2, 3, 4500, 7500, 9500 },
    };
    for (int i = 0; i < 3; ++i)
    {
        const float knob = 5.0f * (float) i;
        // The readers run in a later loop, when b and p are gone, so they capture the table entry
        // and the helper by value.
        for (const auto& b : band3)
            add ("Ch2 band 3 out", { { P::Ch2Treble, knob } },
                 [=] (auto& a) { return bandOut (a.channel2.voicing (b.voice), 2); }, std::array<float, 3> { b.t0, b.t5, b.t10 }[(size_t) i]);
        for (const auto& p : presence)
            add ("Ch2 clipper low-pass", { { P::Ch2Presence, knob } },
                 [=] (auto& a) { return lowPass (a.channel2.voicing (p.voice), p.band); },
                 std::array<float, 3> { p.p0, p.p5, p.p10 }[(size_t) i], 1.0f);
        add ("Ch2 Raw band 1 out", { { P::Ch2Bass, knob } }, [=] (auto& a) { return bandOut (a.channel2.raw, 0); }, -6.0f + 3.0f * (float) i);
    }

    // Channel 3.
    const float rawBand3[] = { 4, 10, 13 }, modPre[] = { 0, 6, 42 }, modPreGain[] = { 0.0f, 1.5f, 10.0f };
    // The pre-gain rows use their own knob positions, with the bend at 1.5: 0 dB at 0, 6 dB at 1.5
    // and 42 dB at 10. The treble and presence rows use 0, 5 and 10.
    for (int i = 0; i < 3; ++i)
    {
        add ("Ch3 Raw band 3 out", { { P::Ch3Treble, 5.0f * (float) i } }, [=] (auto& a) { return bandOut (a.channel3.raw, 2); }, rawBand3[i]);
        add ("Ch3 Mod pre-gain", { { P::Ch3Gain, modPreGain[i] } }, [] (auto& a) { return gainDb (a.channel3.mod.gain.pre.gain); }, modPre[i]);
        add ("Ch3 presence", { { P::Ch3Presence, 5.0f * (float) i } }, [=] (auto& a) { return lowPass (a.channel3.vin, 2); },
             std::array<float, 3> { 3000, 9000, 20000 }[(size_t) i], 1.0f);
    }
    add ("Ch3 Raw pre-eq 3 g10 m10", { { P::Ch3Gain, 10 }, { P::Ch3Mid, 10 } },
         [] (auto& a) { return a.channel3.raw.preEQ.filters[2].gainDb; }, 0.0f);
    // One row covers two voicings by adding their filter frequencies: 1300 Hz from Mod and 2200 Hz
    // from Vin should read 3500.
    add ("Ch3 pre-eq unchanged up to gain 1.5", { { P::Ch3Gain, 1.5f } },
         [] (auto& a) { return a.channel3.mod.preEQ.filters[3].frequency + a.channel3.vin.preEQ.filters[4].frequency; }, 1300.0f + 2200.0f,
         0.01f);
    // The same sum as on channel 2: -36 dB for gain 0 and -18 dB for bass 0.
    add ("Ch3 boost g0 b0", { { P::Ch3Gain, 0 }, { P::Ch3Bass, 0 } },
         [] (auto& a) { return gainDb (a.channel3.vin.bassBoost->core.getModel().outputGain); }, -54.0f);

    // One head, its knobs put back to their construction values before each row.
    QNZuvazaAmpTriple amp;
    const float builtGain[] = { 3.0f, 0.0f, 10.0f };
    for (const auto& row : rows)
    {
        // Without this, the settings of one row would leak into the next, since many values depend
        // on two knobs. Modes need no reset because the rows set none, and the readers go to a
        // voicing directly whichever is selected.
        for (int c = 0; c < 3; ++c)
            for (int slot : { presenceSlot, masterSlot, bassSlot, midSlot, trebleSlot, gainSlot })
                amp.setParam (param (c, slot), slot == gainSlot ? builtGain[c] : 5.0f);
        for (const auto& [index, value] : row.settings)
            amp.setParam (index, value);
        EXPECT_NEAR (row.read (amp), row.expected, row.tolerance) << row.name << " " << row.settings.front().second;
    }
}

TEST (MetalTreble, CurvesWithAZeroWidthSegmentReadAsSteps)
{
    // The arguments are three knob positions, then the values at them. Here the last two positions
    // coincide, so the curve is one line from -36 at 0 to -18 at 10, with -27 at 5, and is held at
    // -18 beyond.
    const GainHelperV2 gainBoost { 0.0f, 10.0f, 10.0f, -36.0f, -18.0f, -18.0f };
    // The first two positions coincide at 0, so only the segment from 0 to 10 has width: knob 1
    // gives 4.2. Below 0 the value is held at 0.
    const GainHelperV2 preGain { 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 42.0f };
    const struct { const GainHelperV2* curve; float knob, expected; } rows[] = {
        { &gainBoost, 0.0f, -36.0f }, { &gainBoost, 5.0f, -27.0f }, { &gainBoost, 10.0f, -18.0f }, { &gainBoost, 1.0e6f, -18.0f },
        { &preGain, 0.0f, 0.0f },     { &preGain, 1.0f, 4.2f },     { &preGain, 10.0f, 42.0f },    { &preGain, -1.0e6f, 0.0f },
    };
    for (const auto& row : rows)
    {
        EXPECT_NEAR (row.curve->linear (row.knob), row.expected, 1e-4f) << row.knob;
        // A segment without width invites a division by zero, so these two forms are checked for
        // NaN and infinity only, not for a particular value.
        EXPECT_TRUE (std::isfinite (row.curve->logarithmic (row.knob))) << row.knob;
        EXPECT_TRUE (std::isfinite (row.curve->relative().logarithmic (row.knob))) << row.knob;
    }
}

//==============================================================================
TEST (MetalTreble, EveryEqualiserElementMeasuresItsSetting)
{
    // Peaks give their gain at the centre, shelves half their gain at the
    // corner; the order-2 low-passes (resonance 1, poles on the radius-sqrt 2
    // circle) are -0.97 dB at the cut-off and -3.01 dB a warped sqrt 2 above
    // it. At the defaults and at the knobs' ends.
    const std::vector<std::pair<int, float>> positions[] = {
        {},
        { { gainSlot, 10.0f }, { bassSlot, 0.0f }, { midSlot, 10.0f }, { trebleSlot, 0.0f }, { presenceSlot, 10.0f } },
        { { gainSlot, 0.0f }, { bassSlot, 10.0f }, { midSlot, 0.0f }, { trebleSlot, 10.0f }, { presenceSlot, 0.0f } },
    };
    // One head serves all three positions. The empty first list leaves the construction values,
    // and each later list sets the same five knobs again, so nothing from the position before it
    // remains. It runs at the rate responseDb measures with.
    auto amp = makeAmp();
    int measured = 0;
    for (const auto& setting : positions)
    {
        // All three channels are set, though only one is selected, because the filters are then
        // measured one by one and not through the head.
        for (int c = 0; c < 3; ++c)
            for (const auto& [slot, value] : setting)
                amp->setParam (param (c, slot), value);
        for (const auto& path : subPaths)
        {
            auto& v = amp->channelModule (path.channel).voicing (path.mode);
            for (FilterChain* chain : { &v.preEQ, &v.postEQ })
                for (int i = 0; i < chain->numFilters; ++i)
                {
                    // Not const: measuring resets the filter and runs audio through it.
                    auto& f = chain->filters[(size_t) i];
                    double expected = f.gainDb;
                    // A shelf is half-way in dB at its corner, so one set to -15 dB should measure
                    // -7.5 dB there.
                    if (f.kind == QNAmpFilter::lowShelf || f.kind == QNAmpFilter::highShelf)
                        expected = 0.5 * f.gainDb;
                    else if (f.kind == QNAmpFilter::butterworthLowPass)
                    {
                        // The prototype 2 / (s^2 + 2s + 2): 4/5 in power at
                        // the cut-off, half power where tan (pi f / fs) is
                        // sqrt 2 times tan (pi fc / fs).
                        expected = 10.0 * std::log10 (0.8);
                        // The digital filter bends the frequency axis, so the tangents are scaled
                        // and not the frequencies. For a cut-off of 4400 Hz at 48 kHz the
                        // half-power point is about 6061 Hz, where a plain factor of sqrt 2 would
                        // give 6223 Hz.
                        const double halfPower = rate / pi * std::atan (std::sqrt (2.0) * std::tan (pi * f.frequency / rate));
                        EXPECT_NEAR (responseDb (f, halfPower), -3.01, 0.05) << path.name << " low-pass at " << halfPower << " Hz";
                    }
                    EXPECT_NEAR (responseDb (f, f.frequency), expected, 0.05)
                        << path.name << (chain == &v.preEQ ? " pre " : " post ") << i << " at " << f.frequency << " Hz";
                    ++measured;
                }
        }
    }
    // Comes to 3 * 54 = 162: three knob positions times the filters in the eight sub-paths. It
    // fails if a chain is empty or short, which the loops above would pass over without a word.
    EXPECT_EQ (measured, 3 * (6 + 2 + 6 + 3 * (5 + 2) + 5 + 2 + 5 + 1 + 5 + 1));
}

TEST (MetalTreble, ModAndVinAddTheBassBoostOfTheirInput)
{
    for (const auto& path : subPaths)
    {
        auto amp = makeAmp();
        auto& v = amp->channelModule (path.channel).voicing (path.mode);
        // Four of the eight sub-paths carry a boost: Mod and Vin on channels 2 and 3. The
        // assertion also fixes its absence in the other four, which are then skipped.
        ASSERT_EQ (v.bassBoost.has_value(), path.mode != 2 && path.channel != 0) << path.name;
        if (! v.bassBoost)
            continue;
        // Ramps must have arrived before the comparison, or the three renders below would hear
        // different gains.
        settle (v);
        const auto input = sine (3000, 110.0, 0.5);

        auto whole = input;
        // The same objects are used for all three renders, so each one starts with a reset;
        // otherwise filter memory from the last render would show up as a difference.
        v.reset();
        v.process ((int) whole.size(), whole.data()); // longer than 512: worked in pieces

        auto main = input;
        v.reset();
        // Cut at the same 512 sample boundaries as the voicing uses itself: 3000 samples make five
        // full pieces and one of 440.
        for (size_t done = 0; done < main.size(); done += 512)
        {
            const int n = (int) std::min<size_t> (512, main.size() - done);
            // These three stages, in this order, are the whole path apart from the boost.
            v.preEQ.process (n, main.data() + done);
            v.oversampler.process (n, main.data() + done);
            v.postEQ.process (n, main.data() + done);
        }
        auto boost = input;
        v.reset();
        // The boost is fed the untouched input and not the output of the pre-equaliser. That is
        // what makes it a parallel path.
        v.bassBoost->process ((int) boost.size(), boost.data());

        double worst = 0.0, boostPeak = 0.0;
        for (size_t i = 0; i < input.size(); ++i)
        {
            // The two parts must add up to the whole, sample by sample. The limit of 1e-6 leaves
            // room for float rounding only.
            worst = std::max (worst, std::abs ((double) whole[i] - main[i] - boost[i]));
            boostPeak = std::max (boostPeak, (double) std::abs (boost[i]));
        }
        EXPECT_LE (worst, 1e-6) << path.name;
        // Guards against a silent boost, with which the sum above would hold without proving
        // anything.
        EXPECT_GT (boostPeak, 1e-3) << path.name << ": the boost is heard";
    }
}

//==============================================================================
TEST (MetalTreble, ChangesKeepTheOldPathThenCrossfadeThenResetIt)
{
    // 4800 samples of the old path alone, 4800 of crossfade, then the new
    // path alone; references are heads that ran one path only.
    const size_t block = 480, before = 9600, total = 28800;
    const auto input = sine (total, 220.0, 0.3);
    // Plays the shared input from a given sample on, so a reference head can start exactly where
    // another head changes path. The callback gets the absolute position and runs before that
    // block is processed, so a change made in it applies from the block's first sample.
    auto render = [&] (QNZuvazaAmpTriple& amp, size_t from, const std::function<void (size_t)>& atBlock) {
        std::vector<float> x (input.begin() + (long) from, input.end());
        for (size_t done = 0; done < x.size(); done += block)
        {
            atBlock (from + done);
            amp.process ((int) block, x.data() + done);
        }
        return x;
    };
    auto none = [] (size_t) {};
    // Largest absolute difference over n samples. The two offsets differ because a render started
    // late has its sample 0 at a later point of the input.
    auto same = [] (const std::vector<float>& a, size_t aFrom, const std::vector<float>& b, size_t bFrom, size_t n) {
        double worst = 0.0;
        for (size_t i = 0; i < n; ++i)
            worst = std::max (worst, std::abs ((double) a[aFrom + i] - b[bFrom + i]));
        return worst;
    };

    auto old = makeAmp (2, 0);
    const auto oldOnly = render (*old, 0, none);
    auto entered = makeAmp (0, 1);
    // Starts at the moment of the change, as the entered path does. Its sample 9600 is therefore
    // sample 19200 of the input.
    const auto enteredOnly = render (*entered, before, none);

    // Channel 3 to channel 1 (Clean).
    auto amp = makeAmp (2, 0);
    // Keeps a pointer into the path that will be left, so its state can be read after the head has
    // moved on. The cast relies on this band's model being a CMModelARSmooth.
    auto* envelope = &static_cast<CMModelARSmooth&> (*amp->channel3.mod.gain.band (2).model).envelope[0];
    const auto changed = render (*amp, 0, [&] (size_t at) {
        if (at == before)
        {
            // The envelope must hold something at the change, or finding it at zero later would
            // not show a reset.
            EXPECT_NE (*envelope, 0.0);
            amp->setParam (P::ChannelIndex, 0);
        }
    });
    // Exactly zero is asked for: until the crossfade starts, the head must do the same arithmetic
    // as one that was not changed.
    EXPECT_EQ (same (changed, before, oldOnly, before, 4800), 0.0) << "the old path alone";
    EXPECT_GT (same (changed, before + 4800, oldOnly, before + 4800, 4800), 1e-3) << "the crossfade";
    // Compares the last 9600 samples, from input sample 19200 on, where the old path should leave
    // no trace.
    EXPECT_LE (same (changed, before + 9600, enteredOnly, 9600, total - before - 9600), 1e-6) << "the new path alone";
    EXPECT_EQ (*envelope, 0.0) << "the path left is reset";

    // A voicing change half-way through that change: channel 1 is now left,
    // heard alone for 4800 samples from the second change, then channel 2 Vin.
    auto twice = makeAmp (2, 0);
    // Input sample 12000, which is inside the 4800 samples where the first change still plays only
    // the old path.
    const size_t second = before + 2400;
    auto third = makeAmp (1, 1);
    const auto thirdOnly = render (*third, second, none);
    const auto changedTwice = render (*twice, 0, [&] (size_t at) {
        if (at == before)
            twice->setParam (P::ChannelIndex, 0);
        if (at == second)
        {
            // Vin is chosen while channel 2 is still unselected, and the channel is entered
            // afterwards, in the same block gap.
            twice->setParam (P::Ch2Mode, 1);
            twice->setParam (P::ChannelIndex, 1);
        }
    });
    // The second change makes channel 1 the path being left although it had not been heard yet.
    // Its reference started at 9600, so input sample 12000 is its sample 2400.
    EXPECT_LE (same (changedTwice, second, enteredOnly, second - before, 4800), 1e-6) << "the node being entered is heard alone";
    // The second change has its full 9600 samples, counted from itself: the comparison covers
    // input samples 21600 to 28799.
    EXPECT_LE (same (changedTwice, second + 9600, thirdOnly, 9600, total - second - 9600), 1e-6) << "then the last one";

    // The same channel again starts nothing.
    auto again = makeAmp (2, 0);
    const auto unchanged = render (*again, 0, [&] (size_t at) {
        if (at == before)
        {
            // 2.5 and 0.2 lose their fractions and become 2 and 0, the channel and mode already
            // playing. An exact match over the whole render shows that no transition was started.
            again->setParam (P::ChannelIndex, 2.5f);
            again->setParam (P::Ch3Mode, 0.2f);
        }
    });
    EXPECT_EQ (same (unchanged, 0, oldOnly, 0, total), 0.0);
}

//==============================================================================
/** Harmonic distortion of a 1 kHz sine at -12 dBFS, as a ratio. */
double thdOf (AmpProcessor& amp)
{
    // An amplitude of about 0.251. The first 12000 samples are left for the head to settle, and
    // the 24000 measured after them hold exactly 500 cycles of 1 kHz.
    auto x = sine (36000, 1000.0, std::pow (10.0, -12.0 / 20.0));
    run (amp, x);
    const double fundamental = amplitudeAt (x, 12000, 24000, 1000.0);
    double harmonics = 0.0;
    // Harmonics 2 to 20 lie at 2 to 20 kHz, below half the sample rate. They are added as powers
    // and the root is taken at the end.
    for (int k = 2; k <= 20; ++k)
        harmonics += std::pow (amplitudeAt (x, 12000, 24000, 1000.0 * k), 2.0);
    return std::sqrt (harmonics) / fundamental;
}

TEST (MetalTreble, DistortionRisesWithTheGainKnobAndAliasingStaysLow)
{
    for (const auto& path : subPaths)
    {
        auto amp = makeAmp (path.channel, path.mode);
        std::vector<double> thd;
        for (float g : { 0.0f, 5.0f, 10.0f })
        {
            amp->setParam (param (path.channel, gainSlot), g);
            // Settling lets the gain ramps arrive, and the reset then gives each gain setting the
            // same fresh start before its measurement.
            settle (*amp);
            amp->reset();
            thd.push_back (thdOf (*amp));
        }
        // By gain 5 the band holding 1 kHz clips at its ceiling. Further
        // gain drives the tone's leak into the neighbouring bands (their
        // band-pass skirts, 30 to 60 dB down) into their clippers too; those
        // add their own clipped copies at other phases, which raise the
        // fundamental more than the harmonics, so the ratio can fall from 5
        // to 10, as in the other band-split heads.
        EXPECT_GT (thd[1], thd[0]) << path.name;
        EXPECT_GT (thd[2], 0.2) << path.name;
        std::printf ("%-10s THD at gain 0, 5, 10: %.3f %.3f %.3f\n", path.name, thd[0], thd[1], thd[2]);

        // Gain 10: a 5 kHz tone's aliases, in the 1 kHz bins that are not its harmonics.
        amp->reset();
        // Harmonics of 5 kHz above 24 kHz fold back onto multiples of 1 kHz: the sixth, at 30 kHz,
        // lands at 18 kHz. The true harmonics at 5, 10, 15 and 20 kHz are left out by the k % 5
        // test below.
        auto x = sine (36000, 5000.0, 0.5);
        run (*amp, x);
        const double tone = amplitudeAt (x, 12000, 24000, 5000.0);
        double worst = -300.0;
        for (int k = 1; k <= 20; ++k)
            if (k % 5 != 0)
                worst = std::max (worst, db (amplitudeAt (x, 12000, 24000, 1000.0 * k) / tone));
        EXPECT_LE (worst, -36.0) << path.name;
    }
}

TEST (MetalTreble, SweepsStayFiniteAndBoundedThroughChanges)
{
    auto sweep = [] (size_t n, double sampleRate) {
        std::vector<float> v (n);
        double phase = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            // The frequency changes with every sample, so the phase is summed step by step. It
            // climbs from 20 Hz towards 20 kHz by equal ratios and passes about 632 Hz half-way.
            phase += twoPi * 20.0 * std::pow (1000.0, (double) i / (double) n) / sampleRate;
            v[i] = (float) (0.5 * std::sin (phase));
        }
        return v;
    };
    // Eight renders, mono at 44.1 kHz in blocks of 37 and stereo at 48 kHz
    // in blocks of 512 by turns, each starting in one sub-path and changing
    // to three others at its quarters: every sub-path plays in both forms.
    const int visits[] = { 0, 3, 5, 6 };
    for (int k = 0; k < 8; ++k)
    {
        const bool stereo = k % 2 == 1;
        const float sampleRate = stereo ? 48000.0f : 44100.0f;
        const size_t piece = stereo ? 512 : 37;
        auto amp = std::make_unique<QNZuvazaAmpTriple>();
        amp->setSampleRate (sampleRate);
        // Full gain on all channels, so that each sub-path visited is driven hard.
        for (int c = 0; c < 3; ++c)
            amp->setParam (param (c, gainSlot), 10.0f);
        auto l = sweep ((size_t) (2.0f * sampleRate), sampleRate);
        auto r = l;
        // Rounded down to a whole number of pieces, so that done lands on it exactly. The mono
        // render has 88200 / 4 = 22050, which becomes 595 * 37 = 22015.
        const size_t quarter = l.size() / 4 / piece * piece;
        float peak = 0.0f;
        for (size_t done = 0; done < l.size(); done += piece)
        {
            // Because quarter is rounded down, done also reaches 4 * quarter before the end (88060
            // of 88200 in mono); the second condition keeps that from reading past visits.
            if (done % quarter == 0 && done / quarter < 4)
            {
                // Render 1 visits sub-paths 1, 4, 6 and 7. The four even values of k together
                // reach all eight, and so do the four odd ones.
                const auto& to = subPaths[(k + visits[done / quarter]) % 8];
                amp->setParam (P::ChannelIndex, (float) to.channel);
                amp->setParam (param (to.channel, modeSlot), (float) to.mode);
            }
            // The last piece is short in both forms: 29 samples in mono and 256 in stereo.
            const int n = (int) std::min (piece, l.size() - done);
            float* io[2] = { l.data() + done, r.data() + done };
            if (stereo)
                amp->process (n, io);
            else
                amp->process (n, io[0]);
        }
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << subPaths[k].name << " " << i;
            peak = std::max ({ peak, std::abs (l[i]), stereo ? std::abs (r[i]) : 0.0f });
        }
        // The ceiling is about 24 dB above full scale, for an input that peaks at 0.5. The lower
        // limit on the next line catches a head that has gone silent.
        EXPECT_LE (peak, 15.85f) << subPaths[k].name;
        EXPECT_GT (peak, 0.01f) << subPaths[k].name;
    }
}

//==============================================================================
TEST (MetalTreble, NodeFourOfTheStagePlaysChannelThreeMod)
{
    // Renders one second of a tone through a stage on model 4 after the
    // given settings and returns the last half second.
    auto render = [] (int model, const std::function<void (QNZuvazaAmpTripleModel&)>& set) {
        QNZuvazaAmpModule stage;
        stage.setSampleRate (48000.0f);
        stage.setEnabled (true);
        stage.setAmpType (model);
        // The settings go straight to the stage's triple head, whichever model is selected, so the
        // same helper can render another model.
        set (stage.ampTriple);
        auto l = sine (48000, 220.0, 0.3), r = l;
        for (size_t done = 0; done < l.size(); done += 480)
        {
            float* io[2] = { l.data() + done, r.data() + done };
            stage.process (480, io);
        }
        // The first half second is dropped, so that transitions and ramps at the start do not
        // count. Both channels carry the same input and only the left one is returned.
        return std::vector<float> (l.begin() + 24000, l.end());
    };
    // Energy of the difference against the energy of b, in dB; -120 dB means a difference a
    // million times smaller in amplitude. The lower limits keep the logarithm and the division
    // finite when the renders are identical or b is silent.
    auto differenceDb = [] (const std::vector<float>& a, const std::vector<float>& b) {
        double d = 0.0, e = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
        {
            d += std::pow ((double) a[i] - b[i], 2.0);
            e += std::pow ((double) b[i], 2.0);
        }
        return 10.0 * std::log10 (std::max (d, 1e-300) / std::max (e, 1e-30));
    };

    // Nothing is set here, so this is the construction state, which must already sound like
    // channel 3 on Mod.
    const auto built = render (4, [] (auto&) {});
    const auto mod = render (4, [] (auto& a) {
        a.setParam (P::ChannelIndex, 2);
        a.setParam (P::Ch3Mode, 0);
        a.setParam (P::Ch1Gain, 10); // not heard
        a.setParam (P::Ch2Mode, 1); // not heard
    });
    const auto raw = render (4, [] (auto& a) { a.setParam (P::Ch3Mode, 2); });
    const auto otherModel = render (5, [] (auto&) {});
    EXPECT_LT (differenceDb (built, mod), -120.0) << "channel 3 Mod is what sounds";
    EXPECT_GT (differenceDb (raw, mod), -20.0) << "another voicing sounds different";
    EXPECT_GT (differenceDb (otherModel, mod), -20.0) << "the model is heard";
}

//==============================================================================
TEST (MetalTreble, AHeadBuiltLaterPlaysAsAHeadBuiltUpFront)
{
    // The same values, resets and rates reach a head built at construction and
    // a model that builds its head at its first rate (chosen before the
    // preparation) or only once asked (chosen after it, values set in between
    // included); both then play the same samples, through a change of channel.
    using Build = QNZuvazaAmpTripleModel::Build;
    struct Case
    {
        // Applied in turn. With two rates, the head must end up as if it had been through both,
        // not just the last.
        std::vector<float> rates;
        bool chosenFirst;
    };
    const Case cases[] = { { { 44100.0f }, true },  { { 44100.0f }, false },         { { 48000.0f }, true },
                           { { 48000.0f }, false }, { { 48000.0f, 44100.0f }, false }, { { 44100.0f, 48000.0f }, false } };
    // Takes block numbers, so that a later call continues the same tone and the change at block 12
    // falls in the same place for both heads. The output holds 256 left samples, then 256 right,
    // block after block.
    auto play = [] (auto& amp, int from, int to)
    {
        std::vector<float> out;
        for (int b = from; b < to; ++b)
        {
            // In a run of 32 blocks this leaves 5120 samples after the change, so the comparison
            // runs past the old path alone and into the crossfade.
            if (b == 12)
            {
                amp.setParam (P::Ch2Gain, 9.0f);
                amp.setParam (P::ChannelIndex, 2.0f);
            }
            std::vector<float> l (256), r (256);
            for (size_t i = 0; i < l.size(); ++i)
            {
                l[i] = 0.3f * std::sin (0.05f * (float) (b * 256 + (int) i));
                // The right side is at half level, so swapped or merged channels would show up in
                // the result.
                r[i] = 0.5f * l[i];
            }
            float* io[2] = { l.data(), r.data() };
            amp.process (256, io);
            out.insert (out.end(), l.begin(), l.end());
            out.insert (out.end(), r.begin(), r.end());
        }
        return out;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rates.front() << " then " << c.rates.back() << (c.chosenFirst ? ", chosen first" : ""));
        QNZuvazaAmpTriple upFront;
        QNZuvazaAmpTripleModel later (Build::whenSelected);
        later.setSelected (c.chosenFirst);
        // Being selected is not enough to build the head; it also needs a sample rate.
        EXPECT_FALSE (later.isBuilt());
        // Values arrive before, between and after the rates, and some twice, so a head built late
        // must end up with the last of each: bass 9 and not 2, and treble 7 after a second rate.
        auto apply = [&] (auto& amp)
        {
            amp.setParam (P::Ch3Gain, 7.5f);
            amp.setParam (P::ChannelIndex, 1.0f);
            amp.setParam (P::Ch2Mode, 0.0f);
            amp.setParam (P::Ch2Bass, 2.0f);
            amp.setParam (P::Ch2Bass, 9.0f);
            amp.setParam (P::Ch2Master, INFINITY); // ignored: the master stays at 5
            amp.reset();
            for (size_t k = 0; k < c.rates.size(); ++k)
            {
                amp.setSampleRate (c.rates[k]);
                amp.setParam (P::Ch2Treble, 8.0f - (float) k);
                amp.setParam (P::Ch2Gain, 6.0f);
            }
            amp.setParam (P::Ch2Gain, 4.0f);
            amp.setParam (P::Ch2Presence, 1.0f);
            amp.reset();
        };
        apply (upFront);
        apply (later);
        EXPECT_EQ (later.isBuilt(), c.chosenFirst);
        // Channel and mode are answered from the values set so far, even in the cases where no
        // head has been built yet.
        EXPECT_EQ (later.getChannel(), 1);
        EXPECT_EQ (later.getChannelMode (1), 0);
        // In the cases not chosen first, this call is what asks for the head; playing before it is
        // in would compare silence.
        ASSERT_TRUE (later.waitForBuild (120000));
        EXPECT_EQ (later.head().channel2.master.getValue(), 5.0f);
        // Exact equality of all samples, so the order in which the late head takes up its values
        // must lead to the same state as setting them live.
        ASSERT_EQ (play (later, 0, 32), play (upFront, 0, 32));
    }

    // Chosen while playing: the first block is silent and asks for the head,
    // which plays from the block after it is in, with a value set meanwhile.
    QNZuvazaAmpTriple upFront;
    QNZuvazaAmpTripleModel later (Build::whenSelected);
    EXPECT_FALSE (later.waitForBuild (0)) << "no builder before the rate";
    for (AmpProcessor* amp : { (AmpProcessor*) &upFront, (AmpProcessor*) &later })
        amp->setSampleRate (48000.0f);
    // A rate alone does not build the head of a model that has not been selected.
    EXPECT_FALSE (later.isBuilt());
    // upFront is not played for this block: the late head was not there to hear it, so both heads
    // start their audio at block 1.
    const auto first = play (later, 0, 1);
    EXPECT_EQ (first, std::vector<float> (first.size(), 0.0f));
    ASSERT_TRUE (later.waitForBuild (120000));
    upFront.setParam (P::Ch3Treble, 2.0f);
    // Set once the head is in but before it has played, so it must reach the head itself.
    later.setParam (P::Ch3Treble, 2.0f);
    ASSERT_EQ (play (later, 1, 24), play (upFront, 1, 24));

    // A stage builds it at the rate when the stored model is it, and only then.
    for (int model : { 0, 4 })
    {
        // The stage is given a pointer to these settings, so they are declared first and outlive
        // it.
        StoredAmpModel settings;
        settings.model = model;
        QNZuvazaAmpModule stage (&settings, Build::whenSelected);
        EXPECT_FALSE (stage.ampTriple.isBuilt());
        stage.setSampleRate (44100.0f);
        // Checked straight after the rate is set, with no wait: for the stored model, the head
        // must be complete when setSampleRate returns.
        EXPECT_EQ (stage.ampTriple.isBuilt(), model == 4) << model;
    }
}
} // namespace metal_treble_test
