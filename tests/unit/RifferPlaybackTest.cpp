#include <gtest/gtest.h>

#include "RiffTestRig.h"

#include <atomic>
#include <thread>

using Trace = std::vector<std::string>;

TEST (RifferPlayback, StepHitsFxNoteOffsBeforeOnsAndMetronome)
{
    RiffRig rig;
    rig.note (0, 3, 5, 5, 90);                          // string 0, steps 3..5
    rig.note (6, 0, 1, 0, 70)->articulation = 1;        // slap, steps 0..1
    rig.note (6, 2, 2, 0, 60)->articulation = 0;        // scratch at step 2
    rig.riffer.metronomeOn = true;
    rig.start();
    rig.runSteps (17);

    EXPECT_EQ (describeRiffTrace (rig.at (0)), (Trace { "on 90/70" }));
    EXPECT_EQ (describeRiffTrace (rig.at (1)), Trace {});
    EXPECT_EQ (describeRiffTrace (rig.at (2)), (Trace { "off 90/70", "on 89/60" }));
    EXPECT_EQ (describeRiffTrace (rig.at (3)), (Trace { "off 89/60", "on 24/80", "off 24/80", "msg0 s0 f5 v90" }));
    EXPECT_EQ (describeRiffTrace (rig.at (4)), (Trace { "on 90/100" }));   // metronome on step 4
    EXPECT_EQ (describeRiffTrace (rig.at (5)), Trace {});
    EXPECT_EQ (describeRiffTrace (rig.at (6)), (Trace { "msg1 s0 f5 v65" }));
    EXPECT_EQ (describeRiffTrace (rig.at (12)), (Trace { "on 90/100" }));
    EXPECT_EQ (describeRiffTrace (rig.at (16)), (Trace { "on 90/70" }));   // wrapped to step 0

    // The first hit comes ten frames after the start, then one hit per step.
    const auto first = rig.at (0);
    ASSERT_FALSE (first.empty());
    EXPECT_EQ (first.front().frame, 9);
    EXPECT_EQ (rig.at (3).front().frame, 9 + 3 * RiffRig::framesPerStep);

    // Starting switched auto legato off and chord mode on.
    ASSERT_GE (rig.api.audioChanges.size(), 2u);
    EXPECT_EQ (rig.api.audioChanges[0], (std::pair<QNParamRow, float> { QNGRow::autoLegato, 0.0f }));
    EXPECT_EQ (rig.api.audioChanges[1], (std::pair<QNParamRow, float> { QNGRow::sChordMode, 1.0f }));
}

TEST (RifferPlayback, NoteRunningPastTheRiffIsReleasedAtTheWrap)
{
    RiffRig rig;
    rig.note (1, 14, 20, 7);
    rig.start();
    rig.runSteps (17);

    EXPECT_EQ (describeRiffTrace (rig.at (14)), (Trace { "on 24/80", "off 24/80", "msg0 s1 f7 v100" }));
    EXPECT_EQ (describeRiffTrace (rig.at (16)), (Trace { "msg1 s1 f7 v65" }));
}

TEST (RifferPlayback, MetronomeClicksByGrid)
{
    struct Case { int timeSignature, quantize; std::vector<int> clicks; };
    const Case cases[] = {
        { 2, 2, { 4, 12 } },                 // 4/4 at 1/16: beats 2 and 4
        { 1, 2, { 0 } },                     // 3/4 at 1/16
        { 1, 1, {} },
        { 2, 1, { 8 } },                     // b halved once: 8 -> 4
        { 2, 3, { 2, 6, 10, 14 } },
        { 10, 2, { 6, 18 } },                // 8/4Tri
        { 8, 3, { 2, 6, 10, 16, 20, 24 } },  // 7/4
        { 5, 2, { 6 } },                     // 3/4Tri: nine steps
        { 4, 5, { 3, 9 } },                  // 4/4Tri at any quantize
    };

    for (const auto& c : cases)
    {
        RiffRig rig;
        rig.riff.timeSignature = c.timeSignature;
        rig.riff.quantize = c.quantize;
        rig.riffer.metronomeOn = true;
        rig.riffer.metronomeVelocity = 77;
        rig.riffer.setQuantize (c.quantize);
        rig.riffer.setTimeSignature (c.timeSignature);
        rig.riffer.riffInital (true);
        rig.riffer.checkAndUpdateRiff();

        std::vector<int> clicks;
        const int steps = rig.riffer.measureSteps;

        for (int n = 0; n < steps; ++n)
        {
            rig.ctrl.log.clear();
            rig.riffer.hits = n;
            rig.riffer.onHit();
            if (! rig.ctrl.log.empty())
            {
                EXPECT_EQ (describeRiffTrace (rig.ctrl.log), (Trace { "on 90/77" }));
                clicks.push_back (n);
            }
        }

        EXPECT_EQ (clicks, c.clicks) << "time signature " << c.timeSignature << ", quantize " << c.quantize;
    }
}

TEST (RifferPlayback, ChordStrumsReleaseOnlyWhenTheFingeringChanges)
{
    RiffRig rig;
    auto* c1 = rig.note (7, 0, 3);
    c1->chordType = 4;
    rig.note (7, 4, 7)->direction = false;
    rig.note (7, 8, 11);
    // String notes under the chords: same fret for the first two chords, a change at the third.
    rig.note (2, 0, 3, 2);
    rig.note (2, 4, 7, 2);
    rig.note (2, 8, 11, 4);
    rig.note (3, 0, 11, 2);
    rig.start();
    rig.runSteps (12);

    auto countReleases = [&rig] (int hits)
    {
        int n = 0;
        for (const auto& t : rig.at (hits))
            n += ! t.midi && t.type == QNCtrlMsg::fastReleaseAll ? 1 : 0;
        return n;
    };

    EXPECT_EQ (countReleases (0), 0);    // nothing sounded before the first hit
    EXPECT_EQ (countReleases (4), 0);
    EXPECT_EQ (countReleases (8), 1);

    // The strummer plays the frets of the string notes that start with each chord, downward from
    // string 0 or upward from string 5; the strings of the chord bank's chord stay untouched.
    auto strummed = [&rig] (int from, int to)
    {
        std::vector<std::string> notes;
        for (const auto& t : rig.ctrl.log)
            if (! t.midi && t.type == QNCtrlMsg::noteOn && t.frame >= from && t.frame < to)
                notes.push_back ("s" + std::to_string (t.string) + " f" + std::to_string (t.fret));
        return notes;
    };

    const long hit0 = rig.at (0).front().frame;
    const long step = RiffRig::framesPerStep;
    EXPECT_EQ (strummed (hit0, hit0 + step), (std::vector<std::string> { "s2 f2", "s3 f2" }));
    EXPECT_EQ (strummed (hit0 + 4 * step, hit0 + 5 * step), (std::vector<std::string> { "s2 f2" }));
    EXPECT_EQ (strummed (hit0 + 8 * step, hit0 + 9 * step), (std::vector<std::string> { "s2 f4" }));
    EXPECT_EQ (rig.strummer.currentChord, &rig.bankChord);
    EXPECT_EQ (rig.bankChord, QNChordV1());

    // Chord strums play the strings through the strummer: the hit itself starts no string note.
    for (int h : { 0, 4, 8 })
        for (const auto& t : rig.at (h))
            EXPECT_TRUE (t.midi || t.type != QNCtrlMsg::noteOn) << "hit " << h;

    // The chord turned strum mode on and reported the chord type.
    bool sawType = false;
    for (const auto& change : rig.api.audioChanges)
        sawType = sawType || (change.first == QNGRow::sDtChordT && change.second == 4.0f);
    EXPECT_TRUE (sawType);
}

TEST (RifferPlayback, SlideInReleasesOnlyForTheFirstNoteOfAHit)
{
    RiffRig rig;
    rig.note (0, 2, 2, 3)->articulation = 3;
    rig.note (1, 2, 2, 5)->articulation = 3;
    rig.start();
    rig.runSteps (3);

    EXPECT_EQ (describeRiffTrace (rig.at (2)),
               (Trace { "msg4 s-1 f-1 v-1", "on 27/80", "off 27/80", "msg0 s0 f3 v100", "msg0 s1 f5 v100" }));
}

TEST (RifferPlayback, HammerOnKeepsItsArticulationForTheNextNote)
{
    RiffRig rig;
    rig.note (4, 0, 1, 5)->legato = 2;
    rig.note (4, 2, 3, 7)->articulation = 2;    // palm mute, but the hammer-on is in force
    rig.start();
    rig.runSteps (5);

    EXPECT_EQ (describeRiffTrace (rig.at (0)), (Trace { "on 24/80", "off 24/80", "msg0 s4 f5 v100", "on 29/80" }));
    // Note-on before the note-off of the legato note; no key switch for the new note.
    EXPECT_EQ (describeRiffTrace (rig.at (2)), (Trace { "msg0 s4 f7 v100", "msg1 s4 f5 v65" }));
    EXPECT_EQ (describeRiffTrace (rig.at (4)), (Trace { "msg1 s4 f7 v65" }));
}

TEST (RifferPlayback, DurationAndLegatoSlideDelays)
{
    RiffRig rig;
    rig.note (0, 0, 3, 2)->duration = 50;       // four steps at 50 %: off after two steps
    auto* slide = rig.note (1, 0, 1, 3);
    slide->legato = 1;
    slide->duration = 50;                       // legato notes are not released early
    rig.note (1, 2, 3, 5);
    rig.start();
    rig.runSteps (5);

    const long hit0 = rig.at (0).front().frame;
    long earlyOff = -1, slideOff = -1, slideNextOn = -1;

    for (const auto& t : rig.ctrl.log)
    {
        if (t.midi)
            continue;
        if (t.type == QNCtrlMsg::noteOff && t.string == 0)
            earlyOff = t.frame;
        if (t.type == QNCtrlMsg::noteOff && t.string == 1 && t.fret == 3)
            slideOff = t.frame;
        if (t.type == QNCtrlMsg::noteOn && t.string == 1 && t.fret == 5)
            slideNextOn = t.frame;
    }

    EXPECT_NEAR ((double) (earlyOff - hit0), 2.0 * RiffRig::framesPerStep, 1.0);
    EXPECT_EQ (slideNextOn, hit0 + 2 * RiffRig::framesPerStep);
    EXPECT_EQ (slideOff, slideNextOn + 1);      // the old note ends one frame after the new one starts

    // Key 28 follows the legato note's own note-on.
    EXPECT_EQ (describeRiffTrace (rig.at (0)),
               (Trace { "on 24/80", "off 24/80", "msg0 s0 f2 v100", "on 24/80", "off 24/80", "msg0 s1 f3 v100",
                       "on 28/80" }));
}

TEST (RifferPlayback, SlideOutFiresAtItsPercentOfTheNote)
{
    RiffRig rig;
    auto* n = rig.note (5, 4, 7, 9);
    n->legato = 3;
    n->expPos = 75;
    rig.start();
    rig.runSteps (9);

    const long hit4 = rig.at (4).front().frame;
    long slideOut = -1;
    for (const auto& t : rig.ctrl.log)
        if (t.midi && t.status == 0x90 && t.key == 27)
            slideOut = t.frame;

    // 75 % of four steps = three steps after the note starts.
    EXPECT_NEAR ((double) (slideOut - hit4), 3.0 * RiffRig::framesPerStep, 1.0);
}

TEST (RifferPlayback, SwingMovesEachHitByTheDrawnJitter)
{
    RiffRig rig;
    for (int step = 0; step < 16; ++step)
        rig.note (6, step, step);
    rig.riffer.swing = 100;
    rig.start();
    QNUtility::setRandomState ({ 1, 2, 3 });
    rig.runSteps (12);

    // Replay the draws: one per hit, the jitter of the following hit in ticks.
    QNUtility::setRandomState ({ 1, 2, 3 });
    double offset = 0.0;
    int moved = 0;

    for (int n = 1; n < 12; ++n)
    {
        const int jitter = ((int) (QNUtility::nextRandom() % 201u) - 100) / 2;
        offset = jitter / 120.0;
        const double expected = 9.0 + (n + offset) * RiffRig::framesPerStep;
        const auto hit = rig.at (n);
        ASSERT_FALSE (hit.empty()) << n;
        EXPECT_NEAR ((double) hit.front().frame, expected, 1.0) << "hit " << n;
        moved += jitter != 0 ? 1 : 0;
    }

    EXPECT_GT (moved, 5);
}

TEST (RifferPlayback, StartStepAndBendAndVibratoFlags)
{
    RiffRig rig;
    auto* bent = rig.note (2, 8, 11, 7);
    bent->setBendType (1);
    bent->vibrato = 40;
    rig.riffer.startStep = 8;
    rig.start();
    rig.run (20);

    const auto hit = rig.at (8);
    ASSERT_EQ (hit.size(), 3u);
    EXPECT_EQ (hit.front().frame, 9);           // ten frames after the toggle
    EXPECT_TRUE (hit[2].followsBend);
    EXPECT_TRUE (hit[2].followsMod);

    bool vibratoSet = false;
    for (const auto& c : rig.api.audioChanges)
        vibratoSet = vibratoSet || (c.first == QNGRow::mVibrato && std::abs (c.second - 0.4f) < 1e-6f);
    EXPECT_TRUE (vibratoSet);

    // The bend curve runs: the pitch rises during the note.
    rig.run (2 * RiffRig::framesPerStep);
    EXPECT_GT (rig.inst.bendRatio.load(), 1.0f);
}

TEST (RifferPlayback, StopSilencesAndRestoresSustain)
{
    RiffRig rig;
    rig.note (0, 0, 15, 3);
    rig.start();
    rig.runSteps (2);
    rig.ctrl.log.clear();
    rig.api.audioChanges.clear();
    rig.inst.removeClock (&rig.riffer);

    EXPECT_FALSE (rig.riffer.active);
    EXPECT_EQ (describeRiffTrace (rig.ctrl.log), (Trace { "msg5 s-1 f-1 v-1", "on 24/80", "off 24/80" }));
    EXPECT_EQ (rig.api.audioChanges, (std::vector<std::pair<QNParamRow, float>> { { QNGRow::sStrumToggle, 0.0f }, { QNGRow::sChordMode, 0.0f } }));
}

TEST (RifferPlayback, HandOffKeepsOnlyTheNewestCopy)
{
    RiffRig rig;
    rig.riffer.riffInital (false);
    EXPECT_EQ (rig.riffer.getPlayingRiff(), nullptr);

    rig.riff.tempo = 100;
    ASSERT_TRUE (rig.riffer.notifyRiffChanged());
    rig.riff.tempo = 130;
    ASSERT_TRUE (rig.riffer.notifyRiffChanged());
    ASSERT_TRUE (rig.riffer.checkAndUpdateRiff());
    ASSERT_NE (rig.riffer.getPlayingRiff(), nullptr);
    EXPECT_EQ (rig.riffer.getPlayingRiff()->tempo, 130);
    EXPECT_FALSE (rig.riffer.checkAndUpdateRiff());

    // Edits after the hand-off never reach the playing copy in place.
    rig.riff.tempo = 90;
    EXPECT_EQ (rig.riffer.getPlayingRiff()->tempo, 130);

    // Hand-offs the audio thread does not take are never refused; the next take plays the last.
    for (int i = 0; i < 40; ++i)
    {
        rig.riff.tempo = 140 + i;
        EXPECT_TRUE (rig.riffer.notifyRiffChanged()) << i;
    }
    ASSERT_TRUE (rig.riffer.checkAndUpdateRiff());
    EXPECT_EQ (rig.riffer.getPlayingRiff()->tempo, 179);

    // Many rounds: the playing copy stays valid while the ring is rewritten around it.
    for (int round = 0; round < 50; ++round)
    {
        rig.riff.tempo = 60 + round;
        rig.riffer.checkAndUpdateRiff();
        rig.riffer.notifyRiffChanged();
        EXPECT_GE (rig.riffer.getPlayingRiff()->tempo, 60);
    }
}

TEST (RifferPlayback, UnusableGridPlaysNothingAndDoesNotCrash)
{
    RiffRig rig;
    rig.note (0, 0, 0, 3);
    rig.riff.measures = 0;
    rig.start();
    rig.runSteps (3);
    EXPECT_TRUE (rig.ctrl.log.empty());

    rig.riffer.setTimeSignature (42);
    rig.riffer.metronomeOn = true;
    rig.runSteps (3);
    EXPECT_EQ (rig.riffer.totalSteps.load(), 0);
}

TEST (RifferPlayback, HandOffWhileTheAudioThreadPlays)
{
    RiffRig rig;
    rig.riffer.riffInital (true);
    std::atomic<bool> stop { false };
    std::atomic<int> installs { 0 };
    long checksum = 0;

    // The audio side takes copies and reads the one it plays, as a hit does.
    std::thread audio ([&]
    {
        while (! stop.load())
        {
            if (rig.riffer.checkAndUpdateRiff())
                ++installs;
            if (const auto* r = rig.riffer.getPlayingRiff())
                for (const auto& list : r->noteLists)
                    for (const auto* n : list)
                        checksum += n->begin + n->fret;
        }
    });

    // The message thread edits and hands over; copies are freed on this side only.
    // It goes on until the audio side took a copy, however the threads were scheduled.
    for (int i = 0; i < 2000 || installs.load() == 0; ++i)
    {
        if (i >= 2000)
            std::this_thread::yield();
        rig.riffer.addNote (i % 16, i % 6, i % 12, 80, false);
        if (rig.riff.noteLists[(size_t) (i % 6)].size() > 4)
            rig.riff.noteLists[(size_t) (i % 6)].remove (0);
        rig.riffer.riffModified();
    }

    stop = true;
    audio.join();

    // The last edit may have come after the audio side's last take.
    rig.riffer.checkAndUpdateRiff();
    ASSERT_TRUE (rig.riffer.notifyRiffChanged());
    rig.riffer.checkAndUpdateRiff();
    EXPECT_GT (installs.load(), 0);
    ASSERT_NE (rig.riffer.getPlayingRiff(), nullptr);
    EXPECT_EQ (*rig.riffer.getPlayingRiff(), rig.riff);
    EXPECT_GE (checksum, 0);
}

TEST (RifferPlayback, AGridChangeWhileTheAudioThreadStartsTheClockIsLeftToIt)
{
    RiffRig rig;
    rig.note (0, 0, 0, 3);
    const double before = rig.riffer.unit;

    // The audio thread is starting the stopped clock: the change waits for its next chunk.
    ASSERT_TRUE (rig.riffer.beginStart());
    rig.riffer.applySync (false, 60.0);
    EXPECT_DOUBLE_EQ (rig.riffer.unit, before);
    rig.riffer.endStart();
    rig.riffer.checkAndUpdateRiff();
    EXPECT_DOUBLE_EQ (rig.riffer.unit, 60.0 / 120.0);

    // Stopped and not starting: the change is made at once.
    rig.riffer.applySync (true, 60.0);
    EXPECT_DOUBLE_EQ (rig.riffer.unit, 1.0);
}

TEST (RifferPlayback, GridChangesReachTheRunningClockThroughTheAudioThread)
{
    RiffRig rig;
    rig.note (0, 0, 0, 3);
    rig.start();
    rig.runSteps (3);
    ASSERT_DOUBLE_EQ (rig.riffer.multiplier, 120.0 / 480.0);

    // Another thread changes the grid and the tempo rule: the step grid changes, the
    // running clock's fields wait for the audio thread.
    rig.riff.quantize = 3;
    rig.riffer.setQuantize (3);
    rig.riffer.applySync (false, 60.0);
    EXPECT_EQ (rig.riffer.stepTicks.load(), 240);
    EXPECT_DOUBLE_EQ (rig.riffer.multiplier, 120.0 / 480.0);
    EXPECT_DOUBLE_EQ (rig.riffer.unit, 1.0);

    rig.ctrl.log.clear();
    rig.run (64);
    EXPECT_DOUBLE_EQ (rig.riffer.multiplier, 240.0 / 480.0);
    EXPECT_DOUBLE_EQ (rig.riffer.unit, 60.0 / 120.0);

    // The riff starts again from step 0 where the clock stands.
    EXPECT_EQ (describeRiffTrace (rig.ctrl.log), (Trace { "on 24/80", "off 24/80", "msg0 s0 f3 v100" }));
}
