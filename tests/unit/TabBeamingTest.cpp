/*
 * Checks how the beats of a measure are joined for drawing and which x positions they get. The
 * first two tests build a measure from a short beat list, run the reader's beaming pass on it and
 * compare the links, tuplet groups and swing roles it stored. The last test does without that
 * helper and calls the layout functions in drawing order: start of measure, beat, end of measure,
 * end of track.
 */
#include "tab/QNGP3Reader.h"
#include "tab/QNTabLayout.h"

#include <gtest/gtest.h>

namespace
{
    // One beat in short form: { 8 } is an eighth with a note, { 8, false } a rest, and { 8, true,
    // 3, 2 } an eighth of a triplet, three in the time of two.
    struct B
    {
        int value;
        bool notes = true;
        int enters = 1;
        int times = 1;
    };

    /** A measure of the given beats with start ticks from 960, laid out like a reader does. */
    QNTabMeasure makeMeasure (int numerator, int denominator, const std::vector<B>& beats, int tripletFeel = 0)
    {
        QNTabMeasure m;
        m.header.timeSignature.numerator = numerator;
        m.header.timeSignature.denominator.value = denominator;
        m.header.tripletFeel = tripletFeel;
        int start = 960;

        for (const auto& b : beats)
        {
            QNTabBeat beat;
            beat.start = start;
            beat.voices[0].duration.value = b.value;
            beat.voices[0].duration.tupletEnters = b.enters;
            beat.voices[0].duration.tupletTimes = b.times;

            if (b.notes)
                beat.voices[0].notes.emplace_back();

            // The duration has to be set before its ticks are asked for. Plain eighths last 480
            // ticks and start at 960 and 1440; triplet eighths are 320 apart.
            start += beat.getDuration().getTicks();
            m.beats.push_back (beat);
        }

        QNGP3Reader::beamMeasure (m);
        return m;
    }

    std::vector<QNTabBeam> beamsOf (const QNTabMeasure& m) { return m.beams; }
}

TEST (TabBeaming, BeamLinks)
{
    struct Case
    {
        const char* name;
        int numerator, denominator;
        std::vector<B> beats;
        std::vector<QNTabBeam> beams;
    };

    // Links are pairs of beat indices and their order counts. Eighths join within a quarter in 4/4
    // and within three eighths in 6/8; a rest leaves its neighbour in the same quarter alone. Of
    // four sixteenths, the pairs inside an eighth come first, then the link { 1, 2 } between them.
    const std::vector<Case> cases {
        { "four eighths", 4, 4, { { 8 }, { 8 }, { 8 }, { 8 } }, { { 0, 1 }, { 2, 3 } } },
        { "eighth, rest, eighth, eighth", 4, 4, { { 8 }, { 8, false }, { 8 }, { 8 } }, { { 2, 3 } } },
        { "quarters", 4, 4, { { 4 }, { 4 }, { 4 }, { 4 } }, {} },
        { "six eighths in 6/8", 6, 8, { { 8 }, { 8 }, { 8 }, { 8 }, { 8 }, { 8 } }, { { 0, 1 }, { 1, 2 }, { 3, 4 }, { 4, 5 } } },
        { "sixteenths", 2, 4, { { 16 }, { 16 }, { 16 }, { 16 }, { 4 } }, { { 0, 1 }, { 2, 3 }, { 1, 2 } } },
        { "eighth and two sixteenths", 2, 4, { { 8 }, { 16 }, { 16 }, { 4 } }, { { 1, 2 }, { 0, 1 } } },
        { "eighth triplet", 2, 4, { { 8, true, 3, 2 }, { 8, true, 3, 2 }, { 8, true, 3, 2 }, { 4 } }, { { 0, 1 }, { 1, 2 } } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (beamsOf (makeMeasure (c.numerator, c.denominator, c.beats)), c.beams) << c.name;

    const auto m = makeMeasure (4, 4, { { 8 }, { 8 }, { 8 }, { 8 } });
    EXPECT_TRUE (m.beats[0].beamedToNext);
    EXPECT_TRUE (m.beats[1].beamedFromPrevious);
    EXPECT_FALSE (m.beats[1].beamedToNext);
    // beamIndex is a position in the list of links: beat 2 belongs to the second link, { 2, 3 }.
    EXPECT_EQ (m.beats[2].beamIndex, 1);

    const auto chain = makeMeasure (6, 8, std::vector<B> (6, B { 8 }));
    EXPECT_EQ (chain.beats[1].beamIndex, 0); // keeps the first beam it joined
    EXPECT_EQ (chain.beats[2].beamIndex, 1);
}

TEST (TabBeaming, TupletGroupsAndTripletFeel)
{
    // Three triplet eighths of 320 ticks and five sixteenths of 192 each fill a quarter of 960. A
    // group is stored as its first and last beat, both included.
    const auto runs = makeMeasure (4, 4, { { 8, true, 3, 2 }, { 8, true, 3, 2 }, { 8, true, 3, 2 },
                                           { 16, true, 5, 4 }, { 16, true, 5, 4 }, { 16, true, 5, 4 }, { 16, true, 5, 4 }, { 16, true, 5, 4 },
                                           { 4 }, { 4 } });
    EXPECT_EQ (runs.tupletGroups, (std::vector<QNTabBeam> { { 0, 2 }, { 3, 7 } }));

    // Feel 1 pairs eighths: the first gets role 1, the second role 2, and a quarter keeps 0. Feel
    // 2 pairs sixteenths in the same way.
    const auto swing = makeMeasure (4, 4, { { 8 }, { 8 }, { 4 }, { 8 }, { 8 }, { 4 } }, 1);
    EXPECT_EQ (swing.beats[0].tripletFeelRole, 1);
    EXPECT_EQ (swing.beats[1].tripletFeelRole, 2);
    EXPECT_EQ (swing.beats[2].tripletFeelRole, 0);
    EXPECT_EQ (swing.beats[3].tripletFeelRole, 1);

    const auto sixteenthSwing = makeMeasure (1, 4, { { 16 }, { 16 }, { 16 }, { 16 } }, 2);
    EXPECT_EQ (sixteenthSwing.beats[2].tripletFeelRole, 1);
    EXPECT_EQ (sixteenthSwing.beats[3].tripletFeelRole, 2);
}

TEST (TabBeaming, DrawingPositions)
{
    const std::pair<int, int> widths[] = { { 3840, 25 }, { 2880, 24 }, { 1920, 23 }, { 1440, 22 }, { 960, 21 },
                                           { 720, 20 }, { 480, 19 }, { 240, 17 }, { 120, 15 }, { 60, 13 }, { 320, 18 } };
    for (const auto& [ticks, width] : widths)
        EXPECT_EQ (QNTabLayout::getBeatWidth (ticks), width) << ticks;

    QNTabTrack track;
    track.measures.resize (2);
    auto& first = track.measures[0];
    first.header.repeatOpen = true;
    int x = QNTabLayout::startMeasure (first, nullptr, QNTabLayout::firstX);
    EXPECT_EQ (x, 56);
    first.header.repeatOpen = false;
    EXPECT_EQ (QNTabLayout::startMeasure (first, nullptr, QNTabLayout::firstX), 51);

    auto& second = track.measures[1];
    second.header.timeSignature.numerator = 3;
    // A changed signature needs 40 before the first beat; with the same signature and an opening
    // repeat it is 28.
    EXPECT_EQ (QNTabLayout::startMeasure (second, &first, 100), 140);
    second.header.timeSignature.numerator = 4;
    second.header.repeatOpen = true;
    EXPECT_EQ (QNTabLayout::startMeasure (second, &first, 100), 128);

    QNTabBeat beat;
    beat.voices[0].duration.value = 4;
    beat.notesBend = beat.notesGhost = beat.notesTrill = true;
    // The result is the x of the next beat: 21 for the quarter, then 6, 3 and 10 for the three
    // marks.
    EXPECT_EQ (QNTabLayout::placeBeat (beat, 10), 10 + 21 + 6 + 3 + 10);
    EXPECT_EQ (beat.x, 10);

    second.header.repeatClose = 1;
    EXPECT_EQ (QNTabLayout::endMeasure (second, 200), 208);
    QNTabLayout::finishTrack (track, 208);
    EXPECT_EQ (track.width, 216);

    QNTabTrack empty;
    QNTabLayout::finishTrack (empty, QNTabLayout::firstX);
    EXPECT_EQ (empty.width, 19);
}
