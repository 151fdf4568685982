/*
 * Checks the tab data model without loading a file: how note values and time signatures become
 * ticks, what freshly built objects hold, that copies share no storage, and how note effects
 * gather into beat flags. Each test builds its own objects, so the order of the tests does not
 * matter. Ticks count 960 to the quarter note. Only the last test calls the reader, feeding
 * several notes one after another into a single beat.
 */
#include "tab/QNGP3Reader.h"
#include "tab/QNTabSong.h"

#include <gtest/gtest.h>

TEST (TabModel, DurationTicks)
{
    struct Case { int value; bool dotted; bool doubleDotted; int enters; int times; int ticks; };
    // Ticks are 3840 / value, times 1.5 when dotted or 1.75 when double dotted, times the tuplet's
    // times / enters. An eighth in a 3:2 triplet is 480 * 2 / 3 = 320. A value or tuplet count
    // below one counts as one, so -3 enters with 2 times gives 960 * 2 = 1920.
    const Case cases[] = {
        { 1, false, false, 1, 1, 3840 },
        { 2, true,  false, 1, 1, 2880 },
        { 4, false, true,  1, 1, 1680 },
        { 4, false, false, 1, 1, 960 },
        { 8, true,  false, 1, 1, 720 },
        { 8, false, false, 3, 2, 320 },
        { 16, false, false, 5, 4, 192 },
        // damaged values never divide by zero
        { 0, false, false, 1, 1, 3840 },
        { 4, false, false, 0, 0, 960 },
        { 4, false, false, -3, 2, 1920 },
    };

    for (const auto& c : cases)
    {
        QNTabDuration d;
        d.value = c.value;
        d.dotted = c.dotted;
        d.doubleDotted = c.doubleDotted;
        d.tupletEnters = c.enters;
        d.tupletTimes = c.times;
        EXPECT_EQ (d.getTicks(), c.ticks) << c.value << " " << c.enters << "/" << c.times;
    }

    // 3840 * INT_MAX does not fit an int, so the result must stop at the maximum instead of
    // wrapping.
    QNTabDuration huge;
    huge.value = 1;
    huge.tupletTimes = std::numeric_limits<int>::max();
    EXPECT_EQ (huge.getTicks(), std::numeric_limits<int>::max());

    QNTabTimeSignature threeEight;
    threeEight.numerator = 3;
    threeEight.denominator.value = 8;
    EXPECT_EQ (threeEight.getMeasureTicks(), 1440);
    // A numerator below zero yields an empty measure, not a negative length.
    threeEight.numerator = -2;
    EXPECT_EQ (threeEight.getMeasureTicks(), 0);
}

TEST (TabModel, DefaultsAndTwoVoices)
{
    QNTabSong song;
    EXPECT_EQ (song.pageWidth, 210);
    EXPECT_EQ (song.marginTop, 15);
    EXPECT_TRUE (song.hideTempo);
    EXPECT_EQ (song.copyrightTemplate, "Copyright %COPYRIGHT%\nAll Rights Reserved - International Copyright Secured");

    QNTabBeat beat;
    ASSERT_EQ (beat.voices.size(), 2u);
    EXPECT_EQ (beat.voices[0].index, 0);
    EXPECT_EQ (beat.voices[1].index, 1);
    EXPECT_TRUE (beat.voices[1].notRest);
    EXPECT_EQ (beat.start, 960);
    EXPECT_EQ (beat.notesSlideType, 6);
    EXPECT_EQ (beat.effect.tremoloBarType, 6);

    QNTabTrack track;
    EXPECT_EQ ((uint32_t) track.color, 0xffff0000u);
    EXPECT_EQ (track.channel.program, 25);

    QNTabChord chord (6);
    EXPECT_EQ (chord.frets, std::vector<int> (6, -1));
    EXPECT_FALSE (chord.hasPlayedString());
}

TEST (TabModel, CopyIsDeep)
{
    QNTabMeasure source;
    source.beats.emplace_back();
    QNTabNote note;
    note.fret = 7;
    note.effect.bendPoints.push_back ({ 0, 1, false });
    source.beats[0].voices[0].notes.push_back (note);

    QNTabMeasure copy = source;
    copy.beats[0].voices[0].notes[0].fret = 9;
    copy.beats[0].voices[0].notes[0].effect.bendPoints[0].value = 4;

    // Assignment is checked apart from copy construction, since the two are separate operations.
    QNTabBeat assigned;
    assigned = source.beats[0];
    assigned.voices[0].notes.clear();

    EXPECT_EQ (source.beats[0].voices[0].notes[0].fret, 7);
    EXPECT_EQ (source.beats[0].voices[0].notes[0].effect.bendPoints[0].value, 1);
    EXPECT_EQ (source.beats[0].voices[0].notes.size(), 1u);
}

TEST (TabModel, SumBeatEffectOnlySets)
{
    QNTabBeat beat;
    QNTabNote bent;
    bent.effect.bend = true;
    QNTabNote muted;
    muted.effect.palmMute = true;
    QNTabNote dead;
    dead.velocity = 47;
    dead.effect.deadNote = true;
    dead.effect.heavyAccentuated = true;
    dead.effect.slide = true;
    dead.effect.slideType = 2;

    QNGP3Reader::sumBeatEffect (bent, beat);
    QNGP3Reader::sumBeatEffect (muted, beat);
    // Notes without effects, here and after the dead note, must leave the flags standing: merging
    // may set a flag but not clear it.
    QNGP3Reader::sumBeatEffect (QNTabNote(), beat);
    QNGP3Reader::sumBeatEffect (dead, beat);
    QNGP3Reader::sumBeatEffect (QNTabNote(), beat);

    EXPECT_TRUE (beat.notesBend);
    EXPECT_TRUE (beat.notesPalmMute);
    EXPECT_TRUE (beat.notesDead);
    EXPECT_EQ (beat.notesDeadVelocity, 47);
    EXPECT_TRUE (beat.notesAccent);
    EXPECT_TRUE (beat.notesSlide);
    EXPECT_EQ (beat.notesSlideType, 2);
    EXPECT_FALSE (beat.notesGhost);
    EXPECT_EQ (beat.notesTied, 0);
}
