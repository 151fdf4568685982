/*
 * Rolls the dice generator on small riffs and checks the notes it leaves behind: counts,
 * directions, velocities, strings and measure repeats. A fixture ties one riff, its edit context
 * and a generator together; a test adjusts the dice settings, rolls with a seed, then reads the
 * riff's string lists or its chord list. The random generator is shared by the whole process, so
 * the fixture sets its state before each seeded roll. The last two tests also query chord voicings
 * and scale flags directly, without a roll.
 */
#include <gtest/gtest.h>

#include "QNDiceGenerator.h"
#include "QNRiff.h"
#include "QNRiffEditContext.h"
#include "QNUtility.h"

#include <map>
#include <set>

namespace
{
    // The context holds a pointer to the riff beside it, so a copied fixture would still edit the
    // riff of the one it was copied from. Build a new fixture for each roll instead.
    struct DiceFixture
    {
        QNRiff riff;
        QNRiffEditContext context;
        QNDiceGenerator dice;

        explicit DiceFixture (int timeSignature = 2, int measures = 1)
        {
            riff.name = "Dice";
            riff.measures = measures;
            riff.timeSignature = timeSignature;
            context.riff = &riff;
            context.timeSignature = timeSignature;
            // Steps and ticks are derived from the same signature index as the riff. Index 2 is
            // 4/4 with 16 steps, index 1 is 3/4 and index 4 is 4/4 in triplets.
            context.measureSteps = QNRiff::stepsPerMeasure (timeSignature);
            context.stepTicks = QNRiff::stepTicksFor (timeSignature, 2);
            // With the variation of 20 set below, drawn velocities run from 60 to 100, the bounds
            // the tests rely on.
            context.insertVelocity = 80;
            dice.diceVelocityVariation = 20;
            dice.diceNotes = 8;
            dice.selectScaleRow (0); // major
        }

        /** Rolls with the shared generator in a state of its own. */
        bool roll (uint64_t seed)
        {
            // Only x moves with the seed: seed 3 adds 23757 to it. Without this reset a roll would
            // depend on whatever drew random numbers earlier, and a failing seed could not be
            // replayed.
            QNUtility::setRandomState ({ QNUtility::initialRandomState.x + seed * 7919u, QNUtility::initialRandomState.y,
                                         QNUtility::initialRandomState.z });
            return dice.dice (context);
        }

        // The pointers still belong to the riff and dangle once its lists drop those notes.
        std::vector<const QNRiffNote*> stringNotes() const
        {
            std::vector<const QNRiffNote*> notes;
            for (int s = 0; s < 6; ++s)
                for (auto* n : riff.noteLists[(size_t) s])
                    notes.push_back (n);
            // Lists are gathered string by string, so the stable sort leaves notes on the same
            // step in rising string order.
            std::stable_sort (notes.begin(), notes.end(), [] (auto* a, auto* b) { return a->begin < b->begin; });
            return notes;
        }

        const juce::OwnedArray<QNRiffNote>& strums() const { return riff.noteLists[(size_t) QNRiff::chordList]; }
    };

    constexpr int diceTestSeeds = 40;
}

TEST (DiceGenerator, StrumCountsFollowTheMeasure)
{
    for (int timeSignature : { 2, 1 })
    {
        // The positions may vary with the seed, but the count must not.
        for (uint64_t seed = 0; seed < diceTestSeeds; ++seed)
        {
            DiceFixture f (timeSignature);
            f.dice.diceStyle = 2;
            ASSERT_TRUE (f.roll (seed));

            // 8 of 16 parts of the measure: 8 strums in 4/4, 6 in 3/4.
            EXPECT_EQ (f.strums().size(), timeSignature == 2 ? 8 : 6) << seed;
            EXPECT_TRUE (f.riff.validate().wasOk()) << f.riff.validate().getErrorMessage();
            EXPECT_EQ (f.riff.key, 0);
        }
    }
}

TEST (DiceGenerator, StrumVelocitiesAndDirectionsFollowTheBeat)
{
    for (uint64_t seed = 0; seed < diceTestSeeds; ++seed)
    {
        DiceFixture f;
        f.dice.diceStyle = 3;
        f.dice.diceNotes = 12;
        ASSERT_TRUE (f.roll (seed));

        const auto& strums = f.strums();
        ASSERT_FALSE (strums.isEmpty());
        ASSERT_EQ (strums[0]->begin, 0);
        EXPECT_TRUE (strums[0]->direction);

        // The first strum sits on step 0 and carries the unscaled velocity, so it serves as the
        // reference for the others. With 83, strums on steps 2, 6, 10 and 14 get 66 and those on
        // odd steps get 58, both truncated.
        const int full = strums[0]->velocity;
        EXPECT_LE (std::abs (full - 80), 20);
        std::set<int> steps;

        for (auto* strum : strums)
        {
            steps.insert (strum->begin);
            EXPECT_EQ (strum->chordType, 0);
            EXPECT_EQ (strum->chordPos, 0);

            if (strum->begin % 2 == 1)
            {
                EXPECT_FALSE (strum->direction) << "step " << strum->begin;
                EXPECT_EQ (strum->velocity, (int) (0.7 * full));
            }
            else
            {
                EXPECT_EQ (strum->velocity, strum->begin % 4 == 0 ? full : (int) (0.8 * full));
            }

            // The string notes of a strum share its step and velocity.
            for (int s = 0; s < 6; ++s)
                for (auto* n : f.riff.noteLists[(size_t) s])
                    if (n->begin == strum->begin)
                    {
                        EXPECT_EQ (n->velocity, strum->velocity);
                    }
        }

        // Two strums in one beat at its steps 0 and 2: the second goes up.
        for (int beat = 0; beat < 4; ++beat)
        {
            const int b = beat * 4;
            // For beat 1 this looks for strums on steps 4 and 6 with 5 and 7 empty; the one on 6
            // must then be an upstroke, although even steps are otherwise not held to a direction.
            if (steps.count (b) && steps.count (b + 2) && ! steps.count (b + 1) && ! steps.count (b + 3))
                for (auto* strum : strums)
                    if (strum->begin == b + 2)
                    {
                        EXPECT_FALSE (strum->direction) << "seed " << seed << " step " << b + 2;
                    }
        }

        // Every strum lasts until the next one or the end of the measure.
        for (int i = 0; i < strums.size(); ++i)
            EXPECT_EQ (strums[i]->end, (i + 1 < strums.size() ? strums[i + 1]->begin : 16) - 1);
    }
}

TEST (DiceGenerator, ArpeggiosStartLowAndNeverRepeatAString)
{
    for (int style : { 0, 1 })
    {
        for (uint64_t seed = 0; seed < diceTestSeeds; ++seed)
        {
            DiceFixture f;
            f.dice.diceStyle = style;
            f.dice.diceNotes = 17; // drawn count
            // A fixed voicing makes the outer strings known: -1 mutes string 0, which leaves
            // strings 1 to 5 to play.
            f.context.getChordFrets = [] (int, int, int) { return std::array<int, 6> { -1, 3, 2, 0, 1, 0 }; };
            ASSERT_TRUE (f.roll (seed));

            const auto notes = f.stringNotes();
            ASSERT_FALSE (notes.empty());
            EXPECT_TRUE (f.strums().isEmpty());

            // Strings 1..5: string 1 is the lowest of the chord, string 5 the highest.
            EXPECT_EQ (notes[0]->begin, 0);
            EXPECT_EQ (notes[0]->string, 1);

            for (size_t i = 1; i < notes.size(); ++i)
            {
                // Strictly rising starts also rule out two notes on one step, since the sort would
                // place them side by side.
                EXPECT_LT (notes[i - 1]->begin, notes[i]->begin);
                EXPECT_NE (notes[i - 1]->string, notes[i]->string) << "seed " << seed;
            }

            for (auto* n : notes)
            {
                // The outer strings keep the full range of 60 to 100, while the inner ones are
                // scaled by 0.7, giving 42 to 70.
                const bool outer = n->string == 1 || n->string == 5;
                EXPECT_GE (n->velocity, outer ? 60 : (int) (0.7 * 60));
                EXPECT_LE (n->velocity, outer ? 100 : (int) (0.7 * 100));
                EXPECT_GE (n->fret, 0);
            }

            EXPECT_TRUE (f.riff.validate().wasOk());
        }
    }
}

TEST (DiceGenerator, EveryMeasureRepeatsTheFirst)
{
    for (int style : { 0, 2 })
    {
        DiceFixture f (4, 4); // 4/4 triplets, four measures
        f.dice.diceStyle = style;
        ASSERT_TRUE (f.roll (3));

        const int ms = f.context.measureSteps;

        for (int list = 0; list < QNRiff::numNoteLists; ++list)
        {
            const auto& lane = f.riff.noteLists[(size_t) list];
            std::map<int, std::vector<QNRiffNote>> byMeasure;

            for (auto* n : lane)
            {
                QNRiffNote shifted (*n);
                // Both ends move by the measure in which the note begins, so its length survives.
                // If a measure had 12 steps, a note on 13 to 14 would become 1 to 2.
                shifted.begin -= (n->begin / ms) * ms;
                shifted.end -= (n->begin / ms) * ms;
                byMeasure[n->begin / ms].push_back (shifted);
            }

            // A style need not use every lane: arpeggios leave the chord list empty, and a string
            // may go unplayed.
            if (lane.isEmpty())
                continue;

            // Checked before the loop because indexing the map with an absent measure would insert
            // an empty one.
            ASSERT_EQ (byMeasure.size(), 4u) << "lane " << list;
            for (int m = 1; m < 4; ++m)
                EXPECT_EQ (byMeasure[m], byMeasure[0]) << "lane " << list << " measure " << m;
        }
    }
}

TEST (DiceGenerator, FixedGeneratorStateRepeatsAndVelocitiesStayInRange)
{
    DiceFixture a, b;
    a.dice.diceStyle = b.dice.diceStyle = 2;
    a.context.insertVelocity = b.context.insertVelocity = 127;
    // A variation of 50 around 127 could reach 177, so the roll has to cap velocities at 127.
    a.dice.diceVelocityVariation = b.dice.diceVelocityVariation = 50;

    ASSERT_TRUE (a.roll (11));
    ASSERT_TRUE (b.roll (11));
    EXPECT_EQ (a.riff, b.riff);

    for (auto* strum : a.strums())
        EXPECT_LE (strum->velocity, 127);

    EXPECT_TRUE (a.riff.validate().wasOk());
}

TEST (DiceGenerator, ChordsComeFromThePresetVoicings)
{
    QNRiffEditContext context;
    // No getChordFrets callback is set here, so the voicings come from the context itself. Frets
    // are listed from string 0, and a chord type without a voicing, such as 30, gives -1 on all
    // six strings.
    EXPECT_EQ (context.chordFrets (0, 0, 0), (std::array<int, 6> { -1, 3, 2, 0, 1, 0 }));
    EXPECT_EQ (context.chordFrets (7, 0, 0), (std::array<int, 6> { 3, 2, 0, 0, 0, 3 }));
    EXPECT_EQ (context.chordFrets (0, 30, 0), (std::array<int, 6> { -1, -1, -1, -1, -1, -1 }));

    // The strummer's velocity window: a soft downward strum of a six-string chord sounds three strings.
    EXPECT_EQ (context.strumStrings ({ 3, 2, 0, 0, 0, 3 }, 0, 40), (std::vector<int> { 0, 1, 2 }));
    // The result is in playing order, so the upward strum lists string 5 first.
    EXPECT_EQ (context.strumStrings ({ 3, 2, 0, 0, 0, 3 }, 2, 127), (std::vector<int> { 5, 4, 3, 2, 1, 0 }));
}

TEST (DiceGenerator, KeyTurnsTheFlagsAndBadGridsChangeNothing)
{
    QNDiceGenerator dice;
    dice.selectScaleRow (0); // flags 0, 4, 7
    dice.setDiceScaleKey (2);
    const auto flags = dice.getDiceScaleFlags();
    // Key 2 shifts 0, 4, 7 to 2, 6, 9.
    EXPECT_TRUE (flags[2] && flags[6] && flags[9]);
    EXPECT_FALSE (flags[0]);
    EXPECT_EQ (dice.getDiceKey(), 2);

    // Picking another row keeps the key in force.
    dice.selectScaleRow (1); // minor: 0, 3, 7
    EXPECT_EQ (dice.getDiceKey(), 2);
    // The minor third lands on 3 + 2 = 5, a flag the major row left off in this key.
    EXPECT_TRUE (dice.getDiceScaleFlags()[5]);
    EXPECT_EQ (dice.getDiceScaleName(), "m");

    DiceFixture f;
    // The list takes ownership of the note. Having one in place means a roll that cleared the riff
    // before rejecting the grid would show up in the comparison.
    auto* kept = f.riff.noteLists[0].add (new QNRiffNote());
    kept->begin = kept->end = 3;
    const auto before = f.riff;
    f.context.timeSignature = 11;
    EXPECT_FALSE (f.dice.dice (f.context));
    // The signature is restored first, so the second refusal can only come from 40 steps not
    // matching the 16 of 4/4.
    f.context.timeSignature = 2;
    f.context.measureSteps = 40;
    EXPECT_FALSE (f.dice.dice (f.context));
    EXPECT_EQ (f.riff, before);
}
