#include <gtest/gtest.h>

#include "EngineRig.h"
#include "QNClock.h"
#include "QNCtrlMsg.h"
#include "QNGEngineParameterHandlers.h"
#include "QNGParameterRows.h"
#include "QNModControl.h"
#include "SRCWrapper.h"

namespace
{
struct EngineTest : ::testing::Test
{
    static void SetUpTestSuite()
    {
        ASSERT_EQ (loadEngineSines ("E_sines", true, 4096), 0);
        ASSERT_EQ (loadEngineSines ("E_sinesMem", false, 4096), 0);
    }
    static void TearDownTestSuite()
    {
        // Other suites measure the pool from empty.
        QNSamplePool::getInstance()->removeDB ("E_sines");
        QNSamplePool::getInstance()->removeDB ("E_sinesMem");
    }
};

/** The instrument's loop one frame at a time over frames [from, to): the events delivered at
    their frames, voiceFrame summing the active voices of a frame (left, right), then the chunk
    hooks on the frame. Returns the left channel. */
template <typename VoiceFrame>
std::vector<float> renderFrames (EngineRig& rig, const std::vector<QNMidiEvent>& events, int from, int to, VoiceFrame voiceFrame)
{
    std::vector<float> out;
    auto& active = rig.inst.audioModule.activeVoices;
    for (int f = from; f < to; ++f)
    {
        for (auto e : events)
            if (e.frameOffset == f)
            {
                QNCtrlMsg msg;
                rig.ctrl.processMidi (e, msg);
                rig.inst.audioModule.configVoices (msg);
            }
        float sumL = 0.0f, sumR = 0.0f;
        for (auto* v : active)
            voiceFrame (*v, sumL, sumR);
        active.erase (std::remove_if (active.begin(), active.end(), [] (QNVoice* v) { return ! v->active; }),
                      active.end());
        std::vector<std::vector<std::vector<float>>> layers { { { sumL }, { sumR } } };
        rig.config.configSoundMode (layers, 1, nullptr, 0);
        float l = layers[0][0][0], r = layers[0][1][0];
        rig.config.configInstSamples1 (l, r);
        out.push_back (l);
    }
    return out;
}

/** The reference for the run rendering: each voice through processFrame. */
std::vector<float> renderFrameByFrame (EngineRig& rig, const std::vector<QNMidiEvent>& events, int from, int to)
{
    return renderFrames (rig, events, from, to, [] (QNVoice& v, float& sumL, float& sumR) {
        float l = 0.0f, r = 0.0f;
        if (v.processFrame (&l, &r))
        {
            sumL += l;
            sumR += r;
        }
    });
}

/** The voice path as first written, one frame at a time on a voice's public state: the frame
    fetch, the accent ratio and the envelope each stepped per frame in float. The reference for the
    rendering in runs, which evaluates the same glides in closed form and must stay within float
    rounding of it. Returns the voice's (mono) sample; 0 when the voice is silent in the frame. */
float firstVoicePathFrame (QNVoice& v, const ORVOConfigurator& config)
{
    float l = 0.0f, r = 0.0f;
    v.processFrameHelper (v.position, &l, &r);
    const float gain = config.groupGain (*v.sample);
    const float p5 = std::max (0.001f, config.param (QNGRow::mPickARatio));
    if (v.sample->info.attackOffset == 0)
        l = l * gain / p5;
    else
    {
        auto& ratio = v.config.pickAttackRatio;
        if (v.position >= (double) v.sample->info.attackOffset)
        {
            const float c = config.attackSettleCoef();
            ratio = (1.0f - c) * p5 + c * ratio;
        }
        l = l * gain / std::max (0.001f, ratio);
    }

    if (v.releasing)
        v.level += (-0.5873016f - v.level) * v.envelope.releaseCoef;
    else if (v.attacking)
    {
        v.level += (1.5873016f - v.level) * v.envelope.attackCoef;
        if (v.level > 1.0f)
        {
            v.level = 1.0f;
            v.attacking = false;
        }
    }
    else
        v.level += (v.envelope.sustainGain - v.level) * v.envelope.decayCoef;
    if (v.level <= 0.0f)
    {
        v.reset();
        return 0.0f;
    }

    const float out = l * (v.level * v.config.velocity * v.sample->info.gain);
    v.updateVoicePos();
    v.updateIncrement();
    if (v.position >= (double) v.config.endFrame && v.sample->info.useLoop == 0)
        v.reset();
    return v.active ? out : 0.0f;
}

/** The instrument's loop over frames [from, to) with every voice through firstVoicePathFrame. */
std::vector<float> renderFirstVoicePath (EngineRig& rig, const std::vector<QNMidiEvent>& events, int from, int to)
{
    return renderFrames (rig, events, from, to, [&rig] (QNVoice& v, float& sumL, float& sumR) {
        if (v.active && v.sample != nullptr)
        {
            const float x = firstVoicePathFrame (v, rig.config);
            sumL += x;
            sumR += x;
        }
    });
}

/** Gives every take of the sine databases an attack offset (0: none). */
void setSineAttackOffsets (int offset)
{
    for (auto& g : QNSamplePool::getInstance()->groups)
        if (g->dbName == "E_sines" || g->dbName == "E_sinesMem")
            for (auto& c : g->cycleGroups)
                for (auto& s : c->samples)
                    s->info.attackOffset = offset;
}

int firstNonZero (const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return (int) i;
    return -1;
}

TEST_F (EngineTest, NotesSoundAtTheirPitchFromMemoryAndFromDisk)
{
    struct Case { bool streaming; int key; int tuning; double hz; };
    const Case cases[] = {
        { false, 69, 440, 440.0 }, { true, 69, 440, 440.0 }, { true, 57, 440, 220.0 }, { true, 40, 440, 82.40689 },
        { false, 76, 440, 659.2551 },
        // Master tune: 445 Hz raises by 20 cents; values outside 430..450 change nothing.
        { true, 69, 445, 440.0 * std::pow (2.0, 20.0 / 1200.0) }, { false, 69, 455, 440.0 },
    };
    for (const auto& c : cases)
    {
        EngineRig rig (c.streaming, 2048);
        const int underrunsBefore = QNDSHelper::underruns_.load();
        rig.inst.tuningA4 = c.tuning;
        rig.noteOn (c.key);
        const auto out = rig.render (44100);
        const double f = sineFrequency (out, 44100.0, 4000, 40000);
        EXPECT_NEAR (centsBetween (f, c.hz), 0.0, 0.5) << "key " << c.key << " streaming " << c.streaming;
        EXPECT_EQ (QNDSHelper::underruns_.load(), underrunsBefore);
    }
}

TEST_F (EngineTest, EventsPlayAtTheirFrameAcrossChunks)
{
    // A 1300-frame block is rendered as 512, 512, 276: an event at 700 starts at frame 700.
    for (int offset : { 0, 511, 512, 700, 1299 })
    {
        EngineRig rig (false);
        rig.noteOn (69, 100, offset);
        const auto out = rig.render (1300, 1300);
        EXPECT_EQ (firstNonZero (out), offset) << offset;
    }
    // Offsets of -1 or beyond the block never play.
    EngineRig rig (false);
    rig.noteOn (69, 100, -1);
    rig.noteOn (57, 100, 1300);
    EXPECT_EQ (firstNonZero (rig.render (1300, 1300)), -1);
}

TEST_F (EngineTest, StreamedAndMemoryPlaybackGiveTheSameSamples)
{
    // Small half-buffers make the stream cross many seams; capo and bend give fractional positions.
    EngineRig disk (true, 256), memory (false, 256);
    for (auto* rig : { &disk, &memory })
    {
        rig->noteOn (69, 90);
        rig->noteOn (45, 127, 37);
        rig->noteOn (64, 60, 300);
    }
    const auto a = disk.render (3 * 44100 / 2, 333);
    const auto b = memory.render (3 * 44100 / 2, 333);
    ASSERT_EQ (a.size(), b.size());
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    EXPECT_EQ (worst, 0.0f);
    EXPECT_GT (peakOf (a, 0, a.size()), 0.1f);
}

TEST_F (EngineTest, ASamplePlayedToItsEndEndsInSilenceStreamedAsFromMemory)
{
    // Streamed, the last segment of a sample stops inside its half-buffer; the frames the
    // interpolation reads past the sample's end must be silence, as from memory, not what an
    // earlier segment of the voice left there. At 48 kHz every position is fractional.
    EngineRig disk (true, 256, 2, 48000.0f), memory (false, 256, 2, 48000.0f);
    for (auto* rig : { &disk, &memory })
        rig->noteOn (69, 100);
    const int length = (int) (3.2 * 48000.0);
    const auto a = disk.render (length, 333);
    const auto b = memory.render (length, 333);
    ASSERT_EQ (a.size(), b.size());
    size_t last = a.size();
    while (last > 0 && a[last - 1] == 0.0f)
        --last;
    ASSERT_GT (last, (size_t) (2.9 * 48000.0));
    // Equal to the last two frames, where a voice from memory reads its last frames on a line.
    for (size_t i = 0; i + 2 < last; ++i)
        ASSERT_EQ (a[i], b[i]) << "frame " << i;
    for (size_t i = last - 2; i < last; ++i)
        EXPECT_NEAR (a[i], b[i], 1.0e-3f) << "frame " << i;
    EXPECT_EQ (peakOf (b, last, b.size()), 0.0f);
    EXPECT_GT (peakOf (a, 0, a.size()), 0.1f);
    EXPECT_TRUE (disk.inst.audioModule.activeVoices.empty());
}

TEST_F (EngineTest, ADecayingLoopFallsAtItsRateAndEndsItsVoiceInRunsAsFrameByFrame)
{
    // The A4 sine loops 44 whole periods from 1 s on and keeps falling there by 40 dB per second:
    // held, it fades out 2.5 s later, at -100 dB, and its voice ends.
    std::vector<QNSampleInfo*> changed;
    for (auto& g : QNSamplePool::getInstance()->groups)
        if (g->dbName == "E_sines" || g->dbName == "E_sinesMem")
            for (auto& c : g->cycleGroups)
                if (c->noteRangeL == 69)
                    for (auto& sample : c->samples)
                        changed.push_back (&sample->info);
    ASSERT_FALSE (changed.empty());
    for (auto* info : changed)
    {
        info->useLoop = 2;
        info->loopStartPos = 44100;
        info->loopEndPos = 44100 + 4410;
        info->loopDecayDb = 40.0f;
    }
    for (const bool streaming : { true, false })
    {
        EngineRig runs (streaming, 256), frames (streaming, 256);
        for (auto* rig : { &runs, &frames })
            rig->noteOn (69, 100);
        const int length = (int) (4.2 * 44100.0);
        const auto actual = runs.render (length, 333);
        const auto expected = renderFrameByFrame (frames, frames.inst.events, 0, length);
        ASSERT_EQ (actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            ASSERT_EQ (actual[i], expected[i]) << "streaming " << streaming << " frame " << i;

        const auto levelDb = [&actual] (double from)
        {
            double e = 0.0;
            const auto a = (size_t) (from * 44100.0);
            for (size_t i = a; i < a + 4410; ++i)
                e += (double) actual[i] * actual[i];
            return 10.0 * std::log10 (e / 4410.0 + 1.0e-30);
        };
        EXPECT_NEAR (levelDb (0.5), levelDb (0.85), 0.1) << "streaming " << streaming << ": the level holds before the loop";
        EXPECT_NEAR (levelDb (1.5) - levelDb (2.5), 40.0, 0.5) << "streaming " << streaming;
        // Still held, the note has faded out at -100 dB and its voice has ended.
        EXPECT_EQ (peakOf (actual, (size_t) (3.6 * 44100.0), actual.size()), 0.0f) << "streaming " << streaming;
        EXPECT_TRUE (runs.inst.audioModule.activeVoices.empty()) << "streaming " << streaming;
    }
    for (auto* info : changed)
    {
        info->useLoop = 0;
        info->loopStartPos = info->loopEndPos = 0;
        info->loopDecayDb = 0.0f;
    }
}

TEST_F (EngineTest, RunRenderingMatchesFrameByFrameRendering)
{
    // At 44100 Hz the root notes play at whole positions until the bend, at 48000 Hz every position
    // is fractional; the bend changes between two blocks. Two voices: the third note steals, a
    // note-off fades out, one note plays to the end of its 3-second sample; small half-buffers make
    // the stream cross many seams.
    struct Case { bool streaming; float rate; };
    for (const auto& c : { Case { true, 44100.0f }, Case { false, 44100.0f }, Case { true, 48000.0f },
                           Case { false, 48000.0f } })
    {
        EngineRig runs (c.streaming, 256, 2, c.rate), frames (c.streaming, 256, 2, c.rate);
        for (auto* rig : { &runs, &frames })
        {
            rig->noteOn (69, 100, 0);
            rig->noteOn (64, 90, 37);
            rig->noteOn (57, 127, 300);
            rig->noteOff (57, 5000);
            rig->noteOn (45, 70, 20000);
        }
        const int length = (int) (3.6 * c.rate), bendAt = 30011;
        auto expected = renderFrameByFrame (frames, frames.inst.events, 0, bendAt);
        auto actual = runs.render (bendAt, bendAt);
        frames.inst.bendRatio = runs.inst.bendRatio = 1.0123f;
        const auto expectedRest = renderFrameByFrame (frames, frames.inst.events, bendAt, length);
        const auto actualRest = runs.render (length - bendAt, length - bendAt);
        expected.insert (expected.end(), expectedRest.begin(), expectedRest.end());
        actual.insert (actual.end(), actualRest.begin(), actualRest.end());
        ASSERT_EQ (actual.size(), expected.size());
        EXPECT_EQ (firstDifference (actual, expected), -1) << "streaming " << c.streaming << " rate " << c.rate;
        EXPECT_GT (peakOf (actual, 30000, 40000), 0.05f);
        // The notes have ended: the last sample ended its voice, the others were released or stolen.
        EXPECT_TRUE (runs.inst.audioModule.activeVoices.empty());
        EXPECT_TRUE (frames.inst.audioModule.activeVoices.empty());
    }
}

TEST_F (EngineTest, AccentRatioRunsMatchFrameByFrameRendering)
{
    // Every take has an attack offset: before it the accent ratio holds, past it the ratio moves
    // toward "M-Pick A Ratio" frame by frame until it settles. The ratio starts away from its target
    // so that a run meets all three stretches, and some runs cross the offset.
    setSineAttackOffsets (3001);
    for (const bool streaming : { true, false })
    {
        EngineRig runs (streaming, 256, 4, 48000.0f), frames (streaming, 256, 4, 48000.0f);
        for (auto* rig : { &runs, &frames })
        {
            rig->noteOn (69, 100, 0);
            rig->noteOn (57, 80, 0);
        }
        auto expected = renderFrameByFrame (frames, frames.inst.events, 0, 1);
        auto actual = runs.render (1);
        for (auto* rig : { &runs, &frames })
        {
            ASSERT_EQ (rig->inst.audioModule.activeVoices.size(), 2u);
            rig->inst.audioModule.activeVoices[0]->config.pickAttackRatio = 0.37f;
            rig->inst.audioModule.activeVoices[1]->config.pickAttackRatio = 2.9f;
        }
        const int length = 12000;
        const auto expectedRest = renderFrameByFrame (frames, {}, 1, length);
        const auto actualRest = runs.render (length - 1, 333);
        expected.insert (expected.end(), expectedRest.begin(), expectedRest.end());
        actual.insert (actual.end(), actualRest.begin(), actualRest.end());
        ASSERT_EQ (actual.size(), expected.size());
        EXPECT_EQ (firstDifference (actual, expected), -1) << "streaming " << streaming;
        // The ratios have settled at the target (1 by default).
        ASSERT_EQ (runs.inst.audioModule.activeVoices.size(), 2u);
        for (auto* v : runs.inst.audioModule.activeVoices)
            EXPECT_NEAR (v->config.pickAttackRatio, 1.0f, 1.0e-4f);
    }
    setSineAttackOffsets (0);
}

TEST_F (EngineTest, RunsStayWithinRoundingOfTheFirstPerFrameVoicePath)
{
    // A phrase at 48 kHz (fractional positions) with three voices: attacks, decays, releases, a
    // steal, an accent ratio gliding past the attack offset from both sides, a bend between blocks.
    struct Event { int frame; uint8_t status; int key, value; };
    const std::vector<Event> phrase { { 0, 0x90, 69, 100 }, { 0, 0x90, 64, 90 }, { 300, 0x90, 57, 127 },
                                      { 5000, 0x80, 57, 0 }, { 9000, 0x90, 45, 70 }, { 20000, 0x90, 76, 110 },
                                      { 25000, 0x80, 64, 0 }, { 40000, 0x80, 45, 0 }, { 40000, 0x80, 76, 0 } };
    std::vector<QNMidiEvent> events;
    for (const auto& e : phrase)
    {
        const uint8_t bytes[3] = { e.status, (uint8_t) e.key, (uint8_t) e.value };
        events.push_back (QNMidiEvent::fromHostBytes (bytes, 3, e.frame));
    }
    const auto queue = [&phrase] (EngineRig& rig, int from, int to)
    {
        for (const auto& e : phrase)
            if (e.frame >= from && e.frame < to)
                rig.event (e.status, e.key, e.value, e.frame - from);
    };

    setSineAttackOffsets (3001);
    for (const bool streaming : { false, true })
    {
        EngineRig runs (streaming, 256, 3, 48000.0f), first (streaming, 256, 3, 48000.0f);
        const int bendAt = 30011, length = 60000;
        queue (runs, 0, 1);
        auto actual = runs.render (1);
        auto expected = renderFirstVoicePath (first, events, 0, 1);
        for (auto* rig : { &runs, &first })
        {
            ASSERT_EQ (rig->inst.audioModule.activeVoices.size(), 2u);
            rig->inst.audioModule.activeVoices[0]->config.pickAttackRatio = 0.37f;
            rig->inst.audioModule.activeVoices[1]->config.pickAttackRatio = 2.9f;
        }
        queue (runs, 1, bendAt);
        const auto a = runs.render (bendAt - 1, bendAt - 1);
        const auto b = renderFirstVoicePath (first, events, 1, bendAt);
        runs.inst.bendRatio = first.inst.bendRatio = 1.0123f;
        queue (runs, bendAt, length);
        const auto c = runs.render (length - bendAt, length - bendAt);
        const auto d = renderFirstVoicePath (first, events, bendAt, length);
        actual.insert (actual.end(), a.begin(), a.end());
        actual.insert (actual.end(), c.begin(), c.end());
        expected.insert (expected.end(), b.begin(), b.end());
        expected.insert (expected.end(), d.begin(), d.end());

        ASSERT_EQ (actual.size(), expected.size());
        const auto [worst, at] = worstDifference (actual, expected);
        const float peak = peakOf (expected, 0, expected.size());
        EXPECT_GT (peak, 0.1f);
        EXPECT_LE (worst, 2.0e-6f * peak) << "streaming " << streaming << " at frame " << at;
        EXPECT_EQ (runs.inst.audioModule.activeVoices.size(), first.inst.audioModule.activeVoices.size());
    }
    setSineAttackOffsets (0);
}

/** A clock that moves the bend every time it hits (as the riffer's pitch wheel does). */
struct BendSteps : QNClock
{
    QNInstrument* target = nullptr;
    int steps = 0;
    bool onHit() override
    {
        target->bendRatio = 1.0f + 0.01f * (float) (++steps % 5);
        hits += 1.0;
        return false;
    }
    int quietFrames (int limit) const override { return quietFramesOfPlainTick (limit); }
};

/** A dense phrase at 48 kHz in 256-frame blocks on 10 voices: seven notes struck every third
    block at frames all over the block (a key struck again is released first), so voices are
    stolen and fading releases free voices inside blocks; the hold pedal and the bend wheel move
    inside blocks and a clock moves the bend every 700 frames. Returns the left channel; trace gets
    the active voices after each block (which voice object, which note) and runs the voice runs. */
std::vector<float> playDensePhrase (bool streaming, bool lag, std::vector<std::vector<int>>& trace, uint64_t& runs)
{
    FakePluginApi api;
    EngineRig rig (streaming, 256, 10, 48000.0f);
    QNModControl mod (&rig.inst, nullptr, QNGParameterRows::engineRows());
    QNGEngineParameterHandlers handlers (rig.inst, rig.config, mod, api, nullptr);
    rig.config.handlers = &handlers;
    rig.ctrl = QNGBasicCtrlModule (&handlers);
    rig.inst.voicesLagBehindEvents = lag;
    static const double oneBeatPerFrame = 1.0;
    BendSteps clock;
    clock.target = &rig.inst;
    QNInstrument::ClockStart how;
    how.unit = 700.0;
    how.increment = &oneBeatPerFrame;
    how.immediate = false;
    how.followsHost = false;
    rig.inst.startClock (&clock, how);

    std::vector<float> out;
    const int keys[] = { 40, 45, 57, 64, 69, 76 };
    int next = 0;
    for (int b = 0; b < 450; ++b)
    {
        if (b % 3 == 0)
            for (int i = 0; i < 7; ++i, ++next)
            {
                const int key = keys[next % 6], at = (i * 37 + b * 11) % 256;
                rig.noteOff (key, at);
                rig.noteOn (key, 30 + (next * 29) % 97, at);
            }
        if (b == 40)
            rig.event (0xB0, 64, 127, 100);
        if (b == 150)
            rig.event (0xB0, 64, 0, 33);
        if (b % 16 == 5)
        {
            const int wheel = 8192 + (b * 977) % 6000 - 3000;
            rig.event (0xE0, wheel & 0x7f, wheel >> 7, 77);
        }
        const auto block = rig.render (256, 256);
        out.insert (out.end(), block.begin(), block.end());
        std::vector<int> voices;
        auto& all = rig.inst.audioModule.voices;
        for (auto* v : rig.inst.audioModule.activeVoices)
        {
            const auto at = std::find_if (all.begin(), all.end(), [v] (const auto& p) { return p.get() == v; });
            voices.push_back ((int) (at - all.begin()) * 128 + v->config.note);
        }
        trace.push_back (voices);
    }
    rig.inst.removeClock (&clock);
    runs = rig.inst.voiceRuns;
    return out;
}

TEST_F (EngineTest, VoicesRenderingBehindEventsSoundAsVoicesRenderingInStep)
{
    // The reference renders every voice up to each frame at which an event or the clock acts.
    for (const bool streaming : { false, true })
    {
        std::vector<std::vector<int>> lagTrace, stepTrace;
        uint64_t lagRuns = 0, stepRuns = 0;
        const auto lagging = playDensePhrase (streaming, true, lagTrace, lagRuns);
        const auto inStep = playDensePhrase (streaming, false, stepTrace, stepRuns);
        ASSERT_EQ (lagging.size(), inStep.size());
        const auto [worst, at] = worstDifference (lagging, inStep);
        const float peak = peakOf (inStep, 0, inStep.size());
        EXPECT_GT (peak, 0.1f);
        // Only the order in which the voices add up differs.
        EXPECT_LE (worst, 2.0e-6f * peak) << "streaming " << streaming << " at frame " << at;
        // The same voices took the same notes, block after block (steals and freed voices alike).
        EXPECT_TRUE (lagTrace == stepTrace) << "streaming " << streaming;
        // Fewer and longer runs.
        EXPECT_LT (lagRuns * 4, stepRuns * 3) << lagRuns << " runs against " << stepRuns;
    }
}

TEST_F (EngineTest, StealingReusesTheOldestVoiceAfterAShortFade)
{
    EngineRig rig (false, 4096, 4);
    for (int k : { 40, 45, 57, 64 })
        rig.noteOn (k);
    rig.render (512);
    auto* oldest = rig.inst.audioModule.activeVoices.front();
    ASSERT_EQ (rig.inst.audioModule.activeVoices.size(), 4u);
    rig.noteOn (69);
    rig.render (512);
    EXPECT_EQ (rig.inst.audioModule.activeVoices.size(), 4u);
    EXPECT_EQ (oldest->config.note, 69);
    // The thief's fade lasts about a millisecond: after 512 frames it plays the new note.
    EXPECT_FALSE (oldest->releasing);
}

// A note that ends while it still waits in a stolen voice (its start follows the thief's
// fade) never sounds: left waiting, it would start after its note-off and ring on.
TEST_F (EngineTest, ANoteEndedWhileItWaitsInAStolenVoiceNeverSounds)
{
    const struct
    {
        const char* name;
        uint8_t status;
        int data1;
    } endings[] = { { "note-off", 0x80, 57 }, { "all notes off", 0xB0, 123 }, { "all sound off", 0xB0, 120 } };
    for (const auto& ending : endings)
    {
        EngineRig rig (false, 4096, 2);
        rig.noteOn (40);
        rig.noteOn (45);
        rig.render (512);
        // The third note steals the oldest voice and ends at the same frame.
        rig.noteOn (57);
        rig.event (ending.status, ending.data1, 0, 0);
        rig.render (512);
        for (auto* v : rig.inst.audioModule.activeVoices)
            EXPECT_FALSE (v->config.note == 57 && ! v->releasing) << ending.name;
        // The two other notes end too: then nothing sounds.
        rig.noteOff (40);
        rig.noteOff (45);
        const auto tail = rig.render (44100);
        EXPECT_EQ (peakOf (tail, 22050, 44100), 0.0f) << ending.name;
        EXPECT_TRUE (rig.inst.audioModule.activeVoices.empty()) << ending.name;
    }
}

TEST_F (EngineTest, ReleaseTailsAndTheHoldPedal)
{
    // Without the pedal a note-off fades within the release time (300 ms here).
    {
        EngineRig rig (false);
        rig.noteOn (69);
        rig.render (4410);
        rig.noteOff (69);
        const auto tail = rig.render (44100);
        EXPECT_GT (peakOf (tail, 0, 2000), 0.01f);
        EXPECT_EQ (peakOf (tail, 22050, 44100), 0.0f);
        EXPECT_TRUE (rig.inst.audioModule.activeVoices.empty());
    }
    // With the pedal the released note keeps ringing; lifting it shortens every release at once.
    {
        FakePluginApi api;
        EngineRig rig (false);
        QNModControl mod (&rig.inst, nullptr, QNGParameterRows::engineRows());
        QNGEngineParameterHandlers handlers (rig.inst, rig.config, mod, api, nullptr);
        rig.config.handlers = &handlers;
        rig.ctrl = QNGBasicCtrlModule (&handlers);
        rig.event (0xB0, 64, 127, 0);
        rig.noteOn (69, 100, 10);
        rig.render (4410);
        rig.noteOff (69);
        const auto held = rig.render (22050);
        EXPECT_GT (peakOf (held, 20000, 22050), 0.01f);
        rig.event (0xB0, 64, 0, 0);
        const auto lifted = rig.render (44100);
        EXPECT_EQ (peakOf (lifted, 22050, 44100), 0.0f);
    }
}

// A fast note-off chokes every voice of its note's string (group), once that note sounds; a
// note-off releases its own note only. Alike with the doubling layer asked for.
TEST_F (EngineTest, AFastNoteOffChokesItsStringOnlyWhileItsNoteSounds)
{
    for (const bool doubling : { false, true })
    {
        EngineRig rig (false);
        rig.inst.doubling = doubling;
        // 64 and 69 share the top string; 57 is on the fourth.
        for (int k : { 57, 64, 69 })
            rig.noteOn (k);
        rig.render (512);
        const auto voiceOf = [&rig] (int note) -> QNVoice*
        {
            for (auto* v : rig.inst.audioModule.activeVoices)
                if (v->config.note == note)
                    return v;
            return nullptr;
        };
        auto *v57 = voiceOf (57), *v64 = voiceOf (64), *v69 = voiceOf (69);
        ASSERT_TRUE (v57 != nullptr && v64 != nullptr && v69 != nullptr) << doubling;
        ASSERT_EQ (v64->sample->info.groupID, v69->sample->info.groupID);

        QNCtrlMsg msg;
        msg.type = QNCtrlMsg::fastNoteOff;
        msg.ext.group = v69->sample->info.groupID;
        msg.ext.capoOffset = v69->config.capoOffset;
        msg.ext.note = 76; // not sounding: nothing ends
        rig.inst.audioModule.configVoices (msg);
        for (auto* v : { v57, v64, v69 })
            EXPECT_FALSE (v->releasing || v->choked) << doubling << " note " << v->config.note;

        msg.ext.note = 69;
        rig.inst.audioModule.configVoices (msg);
        EXPECT_TRUE (v64->choked && v64->releasing) << doubling;
        EXPECT_TRUE (v69->choked && v69->releasing) << doubling;
        EXPECT_FALSE (v57->releasing) << doubling;

        rig.noteOff (57);
        rig.render (512);
        EXPECT_TRUE (v57->releasing && ! v57->choked) << doubling;
    }
}

TEST_F (EngineTest, NoteMessagesWithoutMidiFlagsWriteNoMidiAndChannelsAreLimited)
{
    EngineRig rig (false);
    int map[6] = { 0, 1, 2, 3, 4, 19 };
    rig.inst.midiChannelMap = map;
    QNCtrlMsg quiet;
    quiet.type = QNCtrlMsg::noteOn;
    quiet.ext.note = 60;
    rig.inst.convertMessageToMidi (quiet);
    EXPECT_TRUE (rig.inst.midiOut.isEmpty());

    QNCtrlMsg shown = quiet;
    shown.ext.showOnFretboard = true;
    shown.ext.displayString = 5;
    shown.ext.velocity = 100;
    shown.ext.midiVelocity = 300;
    rig.inst.convertMessageToMidi (shown);
    ASSERT_EQ (rig.inst.midiOut.getNumEvents(), 1);
    const auto m = (*rig.inst.midiOut.begin()).getMessage();
    EXPECT_EQ (m.getChannel(), 16);
    EXPECT_EQ (m.getVelocity(), 127 & (300 & 0xff));
}

//==============================================================================
TEST (OutputConversion, EveryHostRateGetsItsEngineRateAndFrameCounts)
{
    struct Case { int host; int engine; size_t stages; int hostChunk; int engineFrames; };
    const Case cases[] = {
        { 32000, 48000, 1, 1024, 1536 }, { 44100, 44100, 0, 1024, 1024 }, { 48000, 48000, 0, 1024, 1024 },
        { 64000, 48000, 2, 1024, 768 }, { 88200, 44100, 1, 1024, 512 }, { 96000, 48000, 1, 1024, 512 },
        { 176400, 44100, 2, 1024, 256 }, { 192000, 48000, 2, 1024, 256 },
        // Rates without a fixed chain convert from the nearer family.
        { 22050, 44100, 1, 1024, 2048 }, { 50000, 48000, 1, 1000, 960 },
    };
    for (const auto& c : cases)
    {
        WavSRC src (c.host);
        EXPECT_EQ (src.engineRate, c.engine) << c.host;
        EXPECT_EQ (src.stages.size(), c.stages) << c.host;
        EXPECT_NEAR (src.planChunk (c.hostChunk), c.engineFrames, 1) << c.host;
    }
    // 64000: 768 engine frames become 1536 intermediate frames, then 1024 host frames.
    WavSRC src (64000);
    EXPECT_EQ (src.planChunk (1024), 768);
    EXPECT_EQ (src.stageFrames[1], 1536);
}

TEST (OutputConversion, TheInterpolatorHoldsBackOneSampleOfAnOddBlock)
{
    WavSRC src (96000);
    EXPECT_EQ (src.planChunk (511), 256);
    std::vector<float> in (256, 0.5f), out (512, 0.0f);
    const float* ip[1] = { in.data() };
    float* op[1] = { out.data() };
    src.convert (ip, 1, 256, op, 511);
    EXPECT_EQ (src.planChunk (512), 256);
}

TEST_F (EngineTest, NotesKeepTheirPitchAtEveryHostRate)
{
    for (int host : { 32000, 44100, 48000, 64000, 88200, 96000, 176400, 192000, 22050, 50000, 37800 })
    {
        EngineRig rig (false);
        SRCWrapper wrapper (rig.inst, host);
        rig.inst.setSamplerate ((float) wrapper.src->engineRate);
        const float scale = (float) wrapper.src->engineRate / (float) host;
        // A note at host frame 100 plays at the engine frame that corresponds.
        rig.noteOn (69, 100, (int) (100.0f * scale));

        const int block = 700, total = host / 2;
        juce::AudioBuffer<float> buffer (2, block);
        std::vector<float> out;
        for (int done = 0; done < total; done += block)
        {
            wrapper.process (buffer, block);
            rig.inst.events.clear();
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        }
        const double f = sineFrequency (out, (double) host, (size_t) host / 10, (size_t) total);
        EXPECT_NEAR (centsBetween (f, 440.0), 0.0, 1.0) << host;
        EXPECT_GT (peakOf (out, (size_t) host / 10, (size_t) total), 0.1f) << host;
        const int onset = firstNonZero (out);
        EXPECT_NEAR (onset, 100, 8) << host;
    }
}
} // namespace
