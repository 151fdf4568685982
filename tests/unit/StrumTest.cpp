/*
 * Drives a strummer and a step sequencer through an instrument whose control module is swapped for
 * a recorder, then compares the recorded messages with frames, strings, keys and velocities worked
 * out by hand. Strummer tests point the strummer at a chord, call start, render audio and read the
 * log. Sequencer tests copy a pattern slot over to the playing side, apply a grid and turn the
 * sequencer on, then either render it as a clock of the instrument or call its step function
 * directly. The random generator is shared state, so tests that need repeatable draws set it to
 * one fixed seed first.
 */
#include <gtest/gtest.h>

#include "QNChordV1.h"
#include "QNControlModule.h"
#include "QNInstrument.h"
#include "QNSequencer.h"
#include "QNStrummer.h"
#include "QNUtility.h"
#include "support/RecordingControlModule.h"

#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

namespace
{
/** An instrument at 44100 Hz whose control module records, rendering frame by frame. */
struct StrumTestRig
{
    QNInstrument inst { 1, 4096, false };
    RecordingControlModule rec;
    // Strums and sequencer starts take the address of this field, so the rig must outlive them. At
    // this value a quarter beat lasts 0.25 / (2 / 44100) = 5512.5 frames.
    double beatsPerFrame = 2.0 / 44100.0; // 120 BPM

    StrumTestRig()
    {
        // The rig stores addresses of its own members, so it has to be used where it was
        // constructed.
        rec.instrument = &inst;
        rec.passMessages = true;
        inst.controlModule = &rec;
    }

    void render (int frames)
    {
        std::vector<float> l ((size_t) frames), r ((size_t) frames);
        // Blocks hold at most 512 frames and the last one takes the rest: 4410 frames become eight
        // blocks of 512 and one of 314.
        for (int done = 0; done < frames; done += 512)
        {
            const int n = std::min (512, frames - done);
            float* ch[2] = { l.data() + done, r.data() + done };
            inst.processAudio (ch, 2, n);
            // Moved on only after the block is processed, and kept between render calls, so that
            // recorded frames count from the creation of the rig. Moving it earlier would shift
            // each frame by a block.
            rec.frameBase += n;
        }
    }
};

// The index is the string number, 0 to 5, and -1 marks a string that is not played. The position
// of 3 is not added to the frets: the first test expects the recorded fret to equal the table
// entry.
QNChordV1 strumTestChord (std::array<int, 6> frets)
{
    QNChordV1 chord;
    chord.type = "User";
    chord.position = 3;
    for (int s = 0; s < 6; ++s)
        chord.frets[s] = frets[(size_t) s];
    return chord;
}

constexpr QNUtility::RandomState strumTestSeed { 88172645463325252ull, 2463534242ull, 1234567ull };
} // namespace

//==============================================================================
TEST (Strummer, DownAndUpStrokesSpreadEvenlyOverTheDuration)
{
    for (const bool up : { false, true })
    {
        // A new rig for each direction, so that frames count from 0 again and the log holds one
        // strum.
        StrumTestRig rig;
        auto chord = strumTestChord ({ 0, 2, 2, 1, 0, 0 });
        QNStrummer strummer (&rig.inst);
        strummer.currentChord = &chord;
        strummer.start (up ? QNStrummer::strumUp : QNStrummer::strumDown, false, 100, false, false, 60.0, 120.0,
                        &rig.beatsPerFrame, 0.0);
        // 4410 frames are 100 ms, well past the last note at 5 * 441 = 2205.
        rig.render (44100 / 10);

        const auto notes = rig.rec.noteOns();
        ASSERT_EQ (notes.size(), 6u) << (up ? "up" : "down");
        for (int k = 0; k < 6; ++k)
        {
            // 60 ms over six strings: 10 ms (441 frames) apart, the first at once.
            EXPECT_NEAR (notes[(size_t) k].frame, k * 441, 1) << k;
            EXPECT_EQ (notes[(size_t) k].string, up ? 5 - k : k);
            EXPECT_EQ (notes[(size_t) k].fret, chord.frets[notes[(size_t) k].string]);
            EXPECT_EQ (notes[(size_t) k].velocity, 100);
            EXPECT_TRUE (notes[(size_t) k].generated);
        }
        EXPECT_TRUE (rig.inst.clockList.empty()) << "the strum ends with its last note";
        EXPECT_FALSE (strummer.active);
    }
}

TEST (Strummer, DurationFollowsTheTempoGivenAtTheStart)
{
    // Tempo and transport increment agree: 90 BPM still gives 10 ms gaps.
    StrumTestRig rig;
    // The tempo given to start turns milliseconds into beats, and this increment turns beats into
    // frames. With 90 BPM in both the tempo cancels out: 100 ms = 0.15 beats, a fifth is 0.03
    // beats, and 0.03 / (1.5 / 44100) = 882 frames.
    rig.beatsPerFrame = 1.5 / 44100.0;
    auto chord = strumTestChord ({ -1, 3, 2, 0, 1, 0 });
    QNStrummer strummer (&rig.inst);
    strummer.currentChord = &chord;
    strummer.start (QNStrummer::strumDown, false, 90, false, false, 100.0, 90.0, &rig.beatsPerFrame, 4.0);
    rig.render (44100 / 5);
    const auto notes = rig.rec.noteOns();
    // String 0 is muted, so the duration is divided by the five sounding notes and not by six
    // strings.
    ASSERT_EQ (notes.size(), 5u);
    EXPECT_EQ (notes.front().string, 1);
    EXPECT_NEAR (notes.back().frame, 4 * 882, 1); // 100 ms / 5 notes = 20 ms apart
}

TEST (Strummer, OneNoteAndEmptyChordsFinishAtOnce)
{
    StrumTestRig rig;
    auto single = strumTestChord ({ -1, -1, -1, 5, -1, -1 });
    QNStrummer strummer (&rig.inst);
    strummer.currentChord = &single;
    strummer.start (QNStrummer::strumDown, false, 80, false, false, 50.0, 120.0, &rig.beatsPerFrame, 0.0);
    // Gaps lie between notes, so n notes have n - 1 of them and a single note has none.
    EXPECT_TRUE (strummer.strumGaps.empty());
    rig.render (64);
    ASSERT_EQ (rig.rec.noteOns().size(), 1u);
    EXPECT_EQ (rig.rec.noteOns()[0].string, 3);
    EXPECT_TRUE (rig.inst.clockList.empty());

    // No string played: only the fast release, and the first hit ends the strum.
    rig.rec.log.clear();
    // The same strummer is used again after a finished strum; clearing the log above lets the
    // count below cover the second strum alone.
    auto none = strumTestChord ({ -1, -1, -1, -1, -1, -1 });
    strummer.currentChord = &none;
    strummer.start (QNStrummer::strumDown, false, 80, false, false, 50.0, 120.0, &rig.beatsPerFrame, 0.0);
    rig.render (64);
    ASSERT_EQ (rig.rec.log.size(), 1u);
    EXPECT_EQ (rig.rec.log[0].type, QNCtrlMsg::fastReleaseAll);
    EXPECT_TRUE (rig.inst.clockList.empty());
}

TEST (Strummer, MutedStrumReleasesFirstAndPlaysPalmMuteGroups)
{
    StrumTestRig rig;
    auto chord = strumTestChord ({ 3, 2, 0, 0, 0, 3 });
    QNStrummer strummer (&rig.inst);
    strummer.currentChord = &chord;
    strummer.start (QNStrummer::strumDown, true, 100, false, false, 30.0, 120.0, &rig.beatsPerFrame, 0.0);
    rig.render (44100 / 10);
    // One release and six notes. The release has to be the first entry, ahead of the notes of the
    // new strum.
    ASSERT_EQ (rig.rec.log.size(), 7u);
    EXPECT_EQ (rig.rec.log[0].type, QNCtrlMsg::fastReleaseAll);
    // The group falls as the string number rises: string 0 expects group 24, string 5 group 19.
    for (int k = 1; k < 7; ++k)
        EXPECT_EQ (rig.rec.log[(size_t) k].group, 24 - rig.rec.log[(size_t) k].string);
}

TEST (Strummer, RestartDropsTheRestOfTheRunningStrum)
{
    StrumTestRig rig;
    auto chord = strumTestChord ({ 0, 2, 2, 1, 0, 0 });
    QNStrummer strummer (&rig.inst);
    strummer.currentChord = &chord;
    // 600 ms over six notes puts them 4410 frames apart, so the 100 frames rendered next hold just
    // the first one.
    strummer.start (QNStrummer::strumDown, false, 100, false, false, 600.0, 120.0, &rig.beatsPerFrame, 0.0);
    rig.render (100); // first note only
    strummer.start (QNStrummer::strumUp, false, 100, false, false, 60.0, 120.0, &rig.beatsPerFrame, 0.0);
    rig.render (44100);
    const auto notes = rig.rec.noteOns();
    // One note of the old strum plus six of the new. Had the old one gone on, its other five
    // notes, the last at frame 22050, would fall within the second rendered and make twelve.
    ASSERT_EQ (notes.size(), 7u);
    EXPECT_EQ (notes[1].string, 5);
    EXPECT_EQ (rig.inst.clockList.size(), 0u);
}

TEST (Strummer, VelocityWindowAndStrokeNoiseGroups)
{
    // The expected window is half open and counts positions in the note list: first 0 and last 3
    // play notes 0, 1 and 2. For type 0 with six strings it grows with velocity, from 3 notes at
    // 40 to 4 at 80 and 6 at 100. A short chord limits it, as in type 1 at velocity 40, where two
    // strings give 0 to 2. Type 7 expects an empty window and group -1.
    struct Case
    {
        int type, velocity, strings;
        int first, last, noiseGroup;
    };
    // strings = how many of the six strings the chord plays (the lowest ones muted).
    const Case cases[] = {
        { 0, 40, 6, 0, 3, 66 },  { 0, 40, 3, 0, 3, 66 },  { 0, 80, 6, 0, 4, 66 },  { 0, 80, 4, 0, 4, 66 },
        { 0, 100, 6, 0, 6, 66 }, { 1, 40, 6, 2, 5, 67 },  { 1, 40, 4, 0, 3, 67 },  { 1, 80, 6, 1, 5, 67 },
        { 1, 80, 5, 0, 4, 67 },  { 1, 100, 6, 2, 6, 67 }, { 1, 100, 4, 0, 4, 67 }, { 1, 40, 2, 0, 2, 67 },
        { 2, 20, 6, 1, 4, 70 },  { 2, 20, 3, 1, 3, 70 },  { 2, 50, 6, 0, 3, 69 },  { 2, 50, 3, 0, 3, 70 },
        { 2, 80, 6, 0, 4, 69 },  { 2, 80, 4, 0, 4, 70 },  { 2, 120, 6, 0, 6, 70 }, { 7, 80, 6, 0, 0, -1 },
    };
    for (const auto& c : cases)
    {
        std::array<int, 6> frets { 0, 0, 0, 0, 0, 0 };
        // With strings = 4 this mutes strings 0 and 1 and leaves 2 to 5 open.
        for (int s = 0; s < 6 - c.strings; ++s)
            frets[(size_t) s] = -1;
        auto chord = strumTestChord (frets);
        // No instrument is attached: the note selection is called directly and nothing is
        // rendered.
        QNStrummer strummer;
        strummer.currentChord = &chord;
        std::vector<QNCtrlExt> notes;
        // No case expects -5, so an output that is never written fails the comparison.
        int first = -5, last = -5;
        QNCtrlExt noise;
        strummer.setStrumNotes ((QNStrummer::Strum_Type) c.type, notes, c.velocity, first, last, noise, true);
        // All rows share the same checks, so this label tells which row failed.
        const auto what = "type " + std::to_string (c.type) + " velocity " + std::to_string (c.velocity) + " strings "
                          + std::to_string (c.strings);
        EXPECT_EQ (first, c.first) << what;
        EXPECT_EQ (last, c.last) << what;
        EXPECT_EQ (noise.group, c.noiseGroup) << what;
    }

    // Without the window every note plays and an up stroke takes noise 70.
    auto chord = strumTestChord ({ 0, 0, 0, 0, 0, 0 });
    QNStrummer strummer;
    strummer.currentChord = &chord;
    std::vector<QNCtrlExt> notes;
    int first = 0, last = 0;
    QNCtrlExt noise;
    strummer.setStrumNotes (QNStrummer::strumUp, notes, 50, first, last, noise, false);
    EXPECT_EQ (last - first, 6);
    EXPECT_EQ (noise.group, 70);
    EXPECT_EQ (notes.front().string, 5);
}

TEST (Strummer, HumanisedGapsKeepTheDurationAndRepeatForASeed)
{
    for (int range : { 0, 30, 100 })
    {
        QNUtility::setRandomState (strumTestSeed);
        std::vector<double> a;
        QNStrummer::computeGaps (6, range, a);
        // The first call moved the shared generator on, so it must be set back before the second
        // run. Same draws and same arithmetic allow an exact comparison of the doubles.
        QNUtility::setRandomState (strumTestSeed);
        std::vector<double> b;
        QNStrummer::computeGaps (6, range, b);
        EXPECT_EQ (a, b) << "a fixed generator state gives the same strum";

        ASSERT_EQ (a.size(), 5u);
        // Never later than (n - 1) / n of the duration; every gap within the step ± range.
        EXPECT_LE (std::accumulate (a.begin(), a.end(), 0.0), 5.0 / 6.0 + 1e-12);
        // Gaps are fractions of the whole duration. This loop takes the first four, the ones that
        // use a draw, against the upper limit: range 30 allows 1.3 / 6 = 0.2167. The fifth is
        // covered by the sum above.
        for (size_t k = 0; k + 1 < a.size(); ++k)
            EXPECT_LE (a[k], (1.0 + range / 100.0) / 6.0 + 1e-12);
        if (range == 0)
        {
            for (double g : a)
                EXPECT_NEAR (g, 1.0 / 6.0, 1e-12);
        }
    }

    // Four draws for six notes (all gaps but the last), even without humanisation.
    QNUtility::setRandomState (strumTestSeed);
    std::vector<double> gaps;
    QNStrummer::computeGaps (6, 0, gaps);
    // Draws are counted by comparing generator states: four plain draws from the same seed must
    // end at the same z. One draw more or less would change everything drawn later from the shared
    // generator.
    const auto after = QNUtility::getRandomState();
    QNUtility::setRandomState (strumTestSeed);
    for (int i = 0; i < 4; ++i)
        QNUtility::nextRandom();
    EXPECT_EQ (QNUtility::getRandomState().z, after.z);
}

TEST (Strummer, HumanisedVelocityStaysInsideTheMidiRange)
{
    StrumTestRig rig;
    auto chord = strumTestChord ({ 0, 2, 2, 1, 0, 0 });
    QNStrummer strummer (&rig.inst);
    strummer.currentChord = &chord;
    strummer.velocityHumanise = 50;
    // The two ends of the range, where a random change in one direction would leave it.
    for (int velocity : { 127, 1 })
        for (int i = 0; i < 20; ++i)
        {
            // 6 ms over six notes is about 44 frames a note, so a strum is over within the 400
            // frames rendered. An unfinished one would be dropped by the next start, and the total
            // of 2 * 20 * 6 = 240 would not be reached.
            strummer.start (QNStrummer::strumDown, false, velocity, false, false, 6.0, 120.0, &rig.beatsPerFrame, 0.0);
            rig.render (400);
        }
    const auto notes = rig.rec.noteOns();
    ASSERT_EQ (notes.size(), 240u);
    int below = 0, above = 0;
    for (const auto& n : notes)
    {
        EXPECT_GE (n.velocity, 1);
        EXPECT_LE (n.velocity, 127);
        // Counts velocities strictly inside the range; the next line counts those at either limit.
        // Both must occur: some notes are moved inwards, and others stay at or are held to the
        // limit.
        below += n.velocity < 127 && n.velocity > 1 ? 1 : 0;
        above += n.velocity == 127 || n.velocity == 1 ? 1 : 0;
    }
    EXPECT_GT (below, 0);
    EXPECT_GT (above, 0);
}

//==============================================================================
namespace
{
// The base class is constructed first, so the instrument exists when the sequencer takes its
// address.
struct SequencerRig : StrumTestRig
{
    QNSequencer seq { &inst };
    std::array<QNSEQPattern, 8> slots;

    SequencerRig() { seq.setPatternSlots (slots.data()); }

    /** Hands slot 0 over and takes it, as the start of a chunk does. */
    void handOver()
    {
        // The order matters: the first call queues a copy of the slot, the second takes it for
        // playing. Swapped, the copy would stay queued and no pattern would play yet.
        seq.notifyPatternChanged (0);
        seq.checkAndUpdatePattern();
    }

    /** (step, on?, key) of the MIDI events, the step counted from the first. */
    std::vector<std::tuple<int, bool, int>> trace (double framesPerStep, long firstFrame) const
    {
        std::vector<std::tuple<int, bool, int>> out;
        // Entries that are not MIDI, such as a release of all notes, are skipped. Rounding to the
        // nearest step absorbs fractional step lengths: 5512 frames at 5512.5 a step still count
        // as step 1.
        for (const auto& e : rec.log)
            if (e.midi)
                out.emplace_back ((int) std::lround ((double) (e.frame - firstFrame) / framesPerStep),
                                  e.status == 0x90, e.key);
        return out;
    }
};
} // namespace

TEST (StrumSequencer, GridRuleByTimeSignatureAndQuantize)
{
    struct Case
    {
        int ts, q, ticks, steps;
    };
    // The step length depends on both indices: with q = 2 it is 240 ticks for ts 0, 2 and 7 but
    // 160 for ts 4 and 10. A q of 9 gives the same grid as 6.
    const Case cases[] = { { 2, 2, 240, 16 }, { 0, 2, 240, 8 }, { 1, 3, 480, 12 }, { 3, 1, 120, 12 },
                           { 4, 2, 160, 12 }, { 5, 0, 40, 9 },  { 2, 6, 3840, 16 }, { 10, 2, 160, 16 },
                           { 7, 2, 240, 16 }, { 2, 9, 3840, 16 } };
    for (const auto& c : cases)
    {
        QNSequencer seq;
        seq.applyGrid (c.ts, c.q);
        EXPECT_EQ (seq.stepTicks.load(), c.ticks) << c.ts << "/" << c.q;
        EXPECT_EQ (seq.stepsPerCycle.load(), c.steps) << c.ts << "/" << c.q;
        // The multiplier is the step in beats at 960 ticks a beat, so 240 ticks give 0.25.
        EXPECT_DOUBLE_EQ (seq.multiplier, c.ticks / 960.0);
        EXPECT_EQ (seq.hits, 1.0);
    }
    // Sync off: a 60 BPM pattern under a 120 BPM host doubles the step in host
    // beats; double speed halves it again; half speed doubles it.
    EXPECT_DOUBLE_EQ (QNSequencer::unitFor (false, 120.0, 60, 0), 2.0);
    EXPECT_DOUBLE_EQ (QNSequencer::unitFor (false, 120.0, 60, 1), 1.0);
    // With sync on neither tempo counts: 97 against 60 leaves just the factor 2 of half speed.
    EXPECT_DOUBLE_EQ (QNSequencer::unitFor (true, 97.0, 60, 2), 2.0);
    // A pattern tempo of 0 must give an endless step, which needs a floating-point division.
    EXPECT_TRUE (std::isinf (QNSequencer::unitFor (false, 120.0, 0, 0)));
}

TEST (StrumSequencer, StepsPlayOffsBeforeOnsAndCutAtTheCycleEnd)
{
    SequencerRig rig;
    // Each note is key, velocity, first step and last step, the last one included: 72 sounds on
    // steps 0 to 3 and is released at step 4. The end of 79, step 20, lies beyond the cycle's last
    // step, 15.
    rig.slots[0].notes = { { 72, 100, 0, 3 }, { 76, 90, 15, 15 }, { 74, 80, 4, 4 }, { 79, 70, 14, 20 } };
    rig.handOver();
    rig.seq.applyGrid (2, 2); // 16 steps of 240 ticks = a quarter beat
    // The grid has to be applied first, because the multiplier passed here is computed by it.
    rig.seq.turnOn (1.0, rig.seq.multiplier, &rig.beatsPerFrame, 0.0, true, false, true);
    rig.inst.addClock (&rig.seq);

    const double framesPerStep = 0.25 / rig.beatsPerFrame; // 5512.5
    rig.render ((int) (framesPerStep * 17.5) + 20);
    // Steps are counted from this entry, so the short lead-in drops out of the step numbers.
    const auto first = rig.rec.log.front().frame;
    EXPECT_NEAR (first, 9, 1) << "the first step falls ten frames after the start";

    const std::vector<std::tuple<int, bool, int>> expected {
        // A note that runs past the cycle end is released at every step 0, the
        // very first one included (a release of a key that is not held is harmless).
        { 0, false, 79 }, { 0, true, 72 },
        { 4, false, 72 },  { 4, true, 74 },
        { 5, false, 74 },
        { 14, true, 79 },
        { 15, true, 76 },
        // Step 16 = step 0 of the next cycle: the held notes stop first.
        { 16, false, 76 }, { 16, false, 79 }, { 16, true, 72 },
        { 17, false, 72 }, // 72 ends at 3 only in its own cycle: (17 - 1) mod 16 = 0 is no end
    };
    auto got = rig.trace (framesPerStep, first);
    // The last expected entry is a reminder that nothing else happens at step 17.
    got.erase (std::remove_if (got.begin(), got.end(), [] (auto& t) { return std::get<0> (t) > 16; }), got.end());
    // The final expected entry lies at step 17, beyond the cut made above, so it is left out and
    // both lists cover steps 0 to 16.
    std::vector<std::tuple<int, bool, int>> want (expected.begin(), expected.end() - 1);
    EXPECT_EQ (got, want);
    // The log holds releases too, so this also requires a note-off to carry the velocity of its
    // note.
    for (const auto& e : rig.rec.log)
        EXPECT_EQ (e.velocity, e.key == 72 ? 100 : e.key == 76 ? 90 : e.key == 74 ? 80 : 70);

    // Key 72 started again at step 16 and the clock is removed while the sequencer is still
    // running, so the release must come from the removal itself.
    rig.inst.removeClock (&rig.seq);
    EXPECT_EQ (rig.rec.log.back().type, QNCtrlMsg::releaseAll) << "stopping releases every note";
}

TEST (StrumSequencer, EditsReachTheAudioThreadWithoutRestartingTheCycle)
{
    SequencerRig rig;
    rig.slots[0].notes = { { 72, 100, 0, 0 } };
    rig.handOver();
    rig.seq.applyGrid (2, 2);
    rig.seq.turnOn (1.0, rig.seq.multiplier, &rig.beatsPerFrame, 0.0, true, false, true);
    for (int s = 0; s < 5; ++s)
        rig.seq.onHit();

    // Two edits before the next chunk: only the newer one plays.
    rig.slots[0].notes = { { 74, 100, 6, 6 } };
    rig.seq.notifyPatternChanged (0);
    rig.slots[0].notes = { { 76, 100, 6, 6 } };
    rig.seq.notifyPatternChanged (0);
    // Both queued copies are taken in one call and the older one is passed over.
    rig.seq.checkAndUpdatePattern();
    ASSERT_NE (rig.seq.getPlayingPattern(), nullptr);
    EXPECT_EQ (rig.seq.getPlayingPattern()->notes[0].note, 76);

    rig.rec.log.clear();
    rig.seq.onHit(); // step 5
    rig.seq.onHit(); // step 6
    ASSERT_EQ (rig.rec.log.size(), 1u);
    EXPECT_EQ (rig.rec.log[0].key, 76);
    // Five steps before the edit and two after it: the count went on, so the new pattern came in
    // at step 5 and not at step 0.
    EXPECT_EQ (rig.seq.hits, 7.0);

    // The ring holds 19 copies; the 20th waits for the audio thread to make room.
    for (int i = 0; i < 19; ++i)
        EXPECT_TRUE (rig.seq.notifyPatternChanged (i % 8));
    // The copies above came from all eight slots, so the limit is shared between slots. A refused
    // call queues nothing, and the caller has to try again.
    EXPECT_FALSE (rig.seq.notifyPatternChanged (0));
    rig.seq.checkAndUpdatePattern();
    EXPECT_TRUE (rig.seq.notifyPatternChanged (0));

    // Switching slots takes the slot's newest copy without a new copy.
    rig.slots[3].notes = { { 83, 60, 2, 2 } };
    rig.seq.notifyPatternChanged (3);
    // Selects whose copy plays. A newer copy of slot 0 was queued two calls earlier and must not
    // be picked instead.
    rig.seq.editedSlot = 3;
    rig.seq.checkAndUpdatePattern();
    EXPECT_EQ (rig.seq.getPlayingPattern()->notes[0].note, 83);
}

TEST (StrumSequencer, NothingPlaysBeforeTheFirstHandOff)
{
    SequencerRig rig;
    rig.seq.applyGrid (2, 2);
    rig.seq.turnOn (1.0, rig.seq.multiplier, &rig.beatsPerFrame, 0.0, true, false, true);
    // Without a pattern the step is refused and not counted, so a pattern that arrives later still
    // starts at step 0.
    EXPECT_FALSE (rig.seq.onHit());
    EXPECT_EQ (rig.seq.hits, 0.0);
    EXPECT_TRUE (rig.rec.log.empty());
}

TEST (StrumSequencer, SwingMovesEachStepWithinItsRangeRepeatably)
{
    auto offsets = []
    {
        SequencerRig rig;
        rig.slots[0].notes = { { 72, 100, 0, 0 } };
        rig.handOver();
        rig.seq.applyGrid (2, 2);
        rig.seq.swing = 48;
        rig.seq.turnOn (1.0, rig.seq.multiplier, &rig.beatsPerFrame, 0.0, true, false, true);
        QNUtility::setRandomState (strumTestSeed);
        std::vector<double> out;
        for (int s = 0; s < 64; ++s)
        {
            rig.seq.onHit();
            // The offset is a fraction of a step; 240 is the step length in ticks on this grid. A
            // swing of 48 ticks is thus at most 0.2 of a step either way.
            out.push_back (rig.seq.hitOffset * 240.0);
        }
        return out;
    };
    const auto a = offsets();
    EXPECT_EQ (a, offsets());
    bool moved = false;
    for (double ticks : a)
    {
        EXPECT_LE (std::abs (ticks), 48.0 + 1e-9);
        // Offsets are drawn in whole ticks; the tolerance covers the division by 240 and the
        // multiplication back.
        EXPECT_NEAR (ticks, std::round (ticks), 1e-9);
        moved = moved || ticks != 0.0;
    }
    // Without this check a swing that did nothing would pass, since zeros are in range and repeat.
    EXPECT_TRUE (moved);
}

TEST (StrumSequencer, SwungStepsLandWhereTheOffsetsSay)
{
    SequencerRig rig;
    rig.slots[0].notes = { { 72, 100, 0, 0 } };
    // Each of the 16 steps gets a one-step note, so that the k-th note-on in the log belongs to
    // step k.
    for (int s = 1; s < 16; ++s)
        rig.slots[0].notes.push_back ({ 72, 100, s, s });
    rig.handOver();
    rig.seq.applyGrid (2, 2);
    rig.seq.swing = 100;
    // The replay below begins with the first draw after the seed, so turning on and adding the
    // clock must not draw.
    QNUtility::setRandomState (strumTestSeed);
    rig.seq.turnOn (1.0, rig.seq.multiplier, &rig.beatsPerFrame, 0.0, true, false, true);
    rig.inst.addClock (&rig.seq);
    rig.render (44100 * 2);

    // Replay the draws: step k (k >= 1) falls at (k + offset drawn at step k - 1) steps.
    QNUtility::setRandomState (strumTestSeed);
    std::vector<long> ons;
    for (const auto& e : rig.rec.log)
        if (e.midi && e.status == 0x90)
            ons.push_back (e.frame);
    // The loop below reads entries up to index 14, so 15 are enough.
    ASSERT_GE (ons.size(), 15u);
    const double framesPerTick = 0.25 / rig.beatsPerFrame / 240.0;
    for (size_t k = 1; k < 15; ++k)
    {
        // One draw per step, in playing order. Offsets do not add up from step to step: a draw of
        // 10 ticks makes only this step 10 * 22.97 = 230 frames late.
        const int offset = QNUtility::randomOffset (100);
        const double expected = 9.0 + (double) k * 240.0 * framesPerTick + offset * framesPerTick;
        EXPECT_NEAR ((double) ons[k], expected, 1.5) << k;
    }
}

TEST (StrumSequencer, EditsFromAnotherThreadWhileTheAudioThreadPlays)
{
    SequencerRig rig;
    rig.slots[0].notes = { { 72, 100, 0, 0 } };
    rig.handOver();
    rig.seq.applyGrid (2, 2);
    rig.seq.turnOn (1.0, rig.seq.multiplier, &rig.beatsPerFrame, 0.0, true, false, true);

    std::atomic<bool> done { false };
    std::atomic<int> hits { 0 };
    // From here until the join only this thread takes patterns and plays steps, and thus writes
    // the log. The main thread edits the slot and queues copies.
    std::thread audio ([&]
    {
        while (! done.load())
        {
            rig.seq.checkAndUpdatePattern();
            rig.seq.onHit();
            hits.fetch_add (1);
        }
        // Copies may be queued after the last pass of the loop has looked but before it sees the
        // flag, so the ring is emptied once more.
        rig.seq.checkAndUpdatePattern();
    });
    // On a loaded machine the edits below can all be made before the audio
    // thread first runs: let it play the first step (the note handed over
    // above) before they start.
    while (hits.load() == 0)
        std::this_thread::yield();
    int last = 0;
    for (int i = 1; i <= 3000; ++i)
    {
        rig.slots[0].notes = { { 60 + i % 40, 100, i % 16, i % 16 } };
        // Only an accepted copy counts as the latest. A refused edit is not tried again; the next
        // pass overwrites it.
        if (rig.seq.notifyPatternChanged (0))
            last = 60 + i % 40;
        else
            std::this_thread::yield();
    }
    // The newest copy that made it into the ring is the one that plays.
    while (! rig.seq.notifyPatternChanged (1))
        std::this_thread::yield();
    // Set only after the last copy is queued, so that the final look of the audio thread finds it.
    done = true;
    // The playing pattern and the log are plain data written by the audio thread, so they are read
    // only after it has ended.
    audio.join();
    ASSERT_NE (rig.seq.getPlayingPattern(), nullptr);
    // The copy queued last belongs to slot 1, so the newest one of slot 0 must still be the one
    // playing.
    EXPECT_EQ (rig.seq.getPlayingPattern()->notes[0].note, last);
    EXPECT_FALSE (rig.rec.log.empty());
}
