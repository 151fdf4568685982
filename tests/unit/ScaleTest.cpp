/*
 * Checks the table of chord and scale presets, in which a row is a name plus twelve flags, one for
 * each semitone above the root. The tests go from the general to the particular: first what holds
 * for every row, then the exact notes of chosen rows, and last the agreement of the first 30 rows
 * with the chord masks in the shared tables.
 */
#include <gtest/gtest.h>

#include "QNScale.h"
#include "QNSharedTables.h"

#include <initializer_list>

namespace
{
    // Semitones must lie in 0..11, since the array index is not checked. {0, 4, 7} sets flags 0, 4
    // and 7 and leaves the other nine false.
    std::array<bool, 12> flagsOf (std::initializer_list<int> semitones)
    {
        std::array<bool, 12> flags {};
        for (auto s : semitones)
            flags[(size_t) s] = true;
        return flags;
    }
}

TEST (Scale, RowsCarryTheirIndexAndTheRoot)
{
    // Fatal on a wrong size, because the loop below indexes the table.
    ASSERT_EQ (QNScale::scalePresets_.size(), 120u);

    for (int row = 0; row < QNScale::numPresets; ++row)
    {
        const auto& preset = QNScale::scalePresets_[(size_t) row];
        EXPECT_EQ (preset.index, row);
        EXPECT_TRUE (preset.flags[0]) << "row " << row;
        EXPECT_NE (preset.name, nullptr);
    }
}

TEST (Scale, SampleRowsHaveTheirNotes)
{
    // A Row does not own its semitones: the list refers to an array that lives as long as rows, so
    // a Row must not be copied out of this test.
    struct Row { int row; const char* name; std::initializer_list<int> semitones; };
    const Row rows[] = {
        { 0,   "M",                { 0, 4, 7 } },
        { 8,   "Power",            { 0, 7 } },
        { 21,  "9",                { 0, 2, 4, 10 } },
        { 22,  "13",               { 0, 2, 4, 9, 10 } },
        { 28,  "7add11",           { 0, 4, 5, 10 } },
        { 29,  "6/9",              { 0, 2, 4, 7, 9 } },
        { 42,  "oct",              { 0 } },
        { 51,  "6 / 9",            { 0, 2, 4, 7, 9 } },
        { 69,  "7#5b9",            { 0, 1, 4, 8, 10 } },
        { 81,  "Major",            { 0, 2, 4, 5, 7, 9, 11 } },
        { 84,  "Melodic Minor",    { 0, 2, 3, 5, 7, 9, 11 } },
        { 85,  "Augmented",        { 0, 2, 3, 5, 7, 9, 11 } },
        { 96,  "Chromatic",        { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
        { 99,  "Dim Whole Tone",   { 0, 1, 3, 4, 6, 8, 10 } },
        { 100, "Altered",          { 0, 1, 3, 4, 6, 8, 10 } },
        { 107, "Bebop Dominant",   { 0, 2, 4, 5, 7, 9, 10, 11 } },
        { 119, "Enigmatic",        { 0, 1, 4, 6, 8, 10, 11 } },
    };

    for (const auto& r : rows)
    {
        const auto& preset = QNScale::scalePresets_[(size_t) r.row];
        EXPECT_EQ (preset.getName(), r.name) << "row " << r.row;
        EXPECT_EQ (preset.flags, flagsOf (r.semitones)) << "row " << r.row;
    }
}

TEST (Scale, ChordRowsAgreeWithTheirChordTypes)
{
    // Rows 0..29 double as chord type numbers, so each row holds the notes of
    // the detectable chord of that type, except four extended chords whose dice
    // rows are voiced differently ("9" and "7add11" without the fifth, "13"
    // with the ninth instead of the fifth, "m11" with the ninth added).
    const juce::StringArray voicedDifferently { "m11", "9", "13", "7add11" };
    // Counts matches, because a type name missing from stdChords would otherwise skip its row
    // without any failure.
    int compared = 0;

    for (int row = 0; row < 30; ++row)
    {
        const auto& typeName = CHORD_TYPE_NAMES()[row];
        if (voicedDifferently.contains (typeName))
            continue;

        for (const auto& group : stdChords())
            for (const auto& chord : group)
            {
                if (chord.name != typeName)
                    continue;

                ++compared;
                // Starts at 1 because the masks leave out the root, while the rows set flag 0. For
                // "Maj" the mask has bits 4 and 7, and row 0 has flags 0, 4 and 7.
                for (int n = 1; n < 12; ++n)
                    EXPECT_EQ (QNScale::scalePresets_[(size_t) row].flags[(size_t) n], ((chord.mask >> n) & 1) != 0)
                        << typeName << " semitone " << n;
            }
    }

    // 30 rows less the 4 voiced differently, each matched by one chord.
    EXPECT_EQ (compared, 26);
}
