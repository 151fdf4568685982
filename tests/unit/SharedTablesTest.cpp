/*
 * Checks the tables of names and chord masks that other code looks up by index, and the path of
 * the table cache folder. The chord tests compare every mask with a written-out list of intervals
 * and then match the chord names against the numbered chord types. The cache test changes an
 * environment variable of the whole process and puts it back at the end.
 */
#include <gtest/gtest.h>

#include "QNSharedTables.h"
#include "QNSystemFolders.h"
#include "TempRoot.h"

#include <cstdlib>
#include <initializer_list>

namespace
{
    // Sets bit s for semitone s: {4, 7} gives 16 + 128 = 144. Semitones must stay below the width
    // of an int.
    int maskOf (std::initializer_list<int> semitones)
    {
        int mask = 0;
        for (auto s : semitones)
            mask |= 1 << s;
        return mask;
    }
}

TEST (SharedTables, SizesAndIndexedTextsThatFilesRelyOn)
{
    EXPECT_EQ (NOTE_NAMES().size(), 12);
    EXPECT_EQ (TRANSPOSE_NAMES().size(), 12);
    EXPECT_EQ (CHORD_TYPE_NAMES().size(), 31);

    // The sizes alone would not notice two entries that changed places, so single texts are tied
    // to their index here and below.
    EXPECT_EQ (NOTE_NAMES()[1], "C#");
    EXPECT_EQ (NOTE_NAMES()[11], "B");
    EXPECT_EQ (TRANSPOSE_NAMES()[0], "+0");
    EXPECT_EQ (TRANSPOSE_NAMES()[11], "+11");

    // The detection table repeats the twelve names in the same order and has one more entry behind
    // them.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (NOTE_NAMES_DETECT()[(size_t) i], NOTE_NAMES()[i]);
    EXPECT_EQ (NOTE_NAMES_DETECT()[12], "--");

    EXPECT_EQ (CATEGORIES()[0], "Rock");
    EXPECT_EQ (CATEGORIES()[7], "R&B");
    EXPECT_EQ (CATEGORIES()[12], "Other");

    EXPECT_EQ (QUANTIZES()[0], "1/64");
    EXPECT_EQ (QUANTIZES()[6], "1/1");

    EXPECT_EQ (TIME_SIGNATURES()[2], "4/4");
    EXPECT_EQ (TIME_SIGNATURES()[3], "6/8");
    EXPECT_EQ (TIME_SIGNATURES()[4], "4/4Tri");
    EXPECT_EQ (TIME_SIGNATURES()[5], "3/4Tri");
    EXPECT_EQ (TIME_SIGNATURES()[10], "8/4Tri");

    EXPECT_EQ (CHORD_TYPE_NAMES()[0], "Maj");
    EXPECT_EQ (CHORD_TYPE_NAMES()[8], "5");
    EXPECT_EQ (CHORD_TYPE_NAMES()[29], "6/9");
    EXPECT_EQ (CHORD_TYPE_NAMES()[30], "User");

    EXPECT_EQ (CHORD_POS_NAMES()[3], "User");
    EXPECT_EQ (riffNoteDispTypes()[1], "Pitch");
    EXPECT_EQ (riffNoteDispTypes()[5], "Off Velocity");
    EXPECT_EQ (KeyboardSkinNames()[0], "Control Keys");
    EXPECT_EQ (KeyboardSkinNames()[2], "Dark Keys");
}

TEST (SharedTables, StdChordMasksMatchTheirIntervals)
{
    // The semitones leave out the root, as the masks do.
    struct Row { int group; const char* name; std::initializer_list<int> semitones; };
    const Row rows[] = {
        { 0, "5", { 7 } },
        { 1, "Maj", { 4, 7 } }, { 1, "min", { 3, 7 } }, { 1, "sus2", { 2, 7 } }, { 1, "sus4", { 5, 7 } },
        { 1, "aug", { 4, 8 } }, { 1, "dim", { 3, 6 } }, { 1, "7", { 4, 7, 10 } }, { 1, "M7", { 4, 7, 11 } },
        { 1, "m7", { 3, 7, 10 } },
        { 2, "6", { 4, 7, 9 } }, { 2, "m6", { 3, 7, 9 } }, { 2, "add9", { 2, 4, 7 } }, { 2, "madd9", { 2, 3, 7 } },
        { 2, "7sus2", { 2, 7, 10 } }, { 2, "7sus4", { 5, 7, 10 } }, { 2, "aug7", { 4, 8, 10 } },
        { 2, "dim7", { 3, 6, 9 } }, { 2, "7b5", { 4, 6, 10 } }, { 2, "M7b5", { 4, 6, 11 } },
        { 2, "m7b5", { 3, 6, 10 } }, { 2, "mM7", { 3, 7, 11 } }, { 2, "7b9", { 1, 4, 7, 10 } },
        { 2, "7#9", { 3, 4, 7, 10 } }, { 2, "9", { 2, 4, 7, 10 } }, { 2, "M9", { 2, 4, 7, 11 } },
        { 2, "m9", { 2, 3, 7, 10 } }, { 2, "m11", { 3, 5, 7, 10 } }, { 2, "7add11", { 4, 5, 7, 10 } },
        { 2, "13", { 4, 7, 9, 10 } }, { 2, "6/9", { 2, 4, 7, 9 } },
    };

    const auto& groups = stdChords();
    // The sizes are fatal because the loop below indexes the groups without a check. They add up
    // to 1 + 9 + 21 = 31, the number of rows, so no chord goes unchecked.
    ASSERT_EQ (groups[0].size(), 1u);
    ASSERT_EQ (groups[1].size(), 9u);
    ASSERT_EQ (groups[2].size(), 21u);

    // One counter for each group: the n-th row of a group is compared with the n-th chord in it,
    // so rows must follow the order of the table and a new chord needs its row at the same place.
    size_t positionInGroup[3] = {};
    for (const auto& row : rows)
    {
        const auto& entry = groups[(size_t) row.group][positionInGroup[row.group]++];
        EXPECT_EQ (entry.name, row.name);
        EXPECT_EQ (entry.mask, maskOf (row.semitones)) << row.name;
        // Bit 0 would be the root, which no mask contains.
        EXPECT_EQ (entry.mask & 1, 0) << row.name;
    }
}

TEST (SharedTables, EveryDetectableChordButOneHasAChordTypeNumber)
{
    // Detection only reports types that the chord selectors can show; "7sus2" is
    // recognised but has no chord type number, and "User" is never detected.
    int withoutNumber = 0;
    for (const auto& group : stdChords())
        for (const auto& entry : group)
        {
            EXPECT_NE (entry.name, "User");
            if (! CHORD_TYPE_NAMES().contains (entry.name))
            {
                EXPECT_EQ (entry.name, "7sus2");
                ++withoutNumber;
            }
        }

    // stdChords has 31 entries, and 30 of the 31 type names are left without "User", so one chord
    // remains over.
    EXPECT_EQ (withoutNumber, 1);
}

TEST (SharedTables, CacheFolderFollowsTheCacheRoot)
{
    const auto expected = QNSystemFolders::getUserCacheFolder().getChildFile ("Norvik").getChildFile ("Table");
    EXPECT_EQ (cacheDirPath(), expected.getFullPathName());
    EXPECT_FALSE (cacheDirPath().endsWith ("/"));
    // Keeps the test run inside the temporary root and away from the user's real cache.
    EXPECT_TRUE (juce::File (cacheDirPath()).isAChildOf (TempRoot::get()));

    // Read afresh on each call: a changed environment moves the folder.
    const char* savedValue = std::getenv ("XDG_CACHE_HOME");
    ASSERT_NE (savedValue, nullptr);
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    const juce::String saved (savedValue);
    const auto other = TempRoot::get().getChildFile ("otherCache");
    ::setenv ("XDG_CACHE_HOME", other.getFullPathName().toRawUTF8(), 1);
    // EXPECT and not ASSERT: a fatal failure would return before the variable is put back, and
    // later tests would then use the other folder.
    EXPECT_EQ (cacheDirPath(), other.getFullPathName() + "/Norvik/Table");
    ::setenv ("XDG_CACHE_HOME", saved.toRawUTF8(), 1);
}
