/*
 * Checks a chord model against two tables of guitar frets, one for strumming and one for
 * arpeggios. Small helpers turn frets and names into pitch classes, finger counts and row numbers,
 * so that generated rows can be judged by musical rules while a short list of fixed rows is
 * compared exactly. Other tests run the model itself: names to frets, held keys to a name, edited
 * frets to a name, and a name back to keys. The tests build their own chord objects and share only
 * the constants here and the model's tables.
 */
#include <gtest/gtest.h>

#include "QNChordV1.h"
#include "QNSharedTables.h"

#include <algorithm>
#include <cstdint>
#include <vector>
#include <list>
#include <vector>

namespace
{
    // MIDI notes of the open strings, lowest string first: 40 is the low E and 64 the high E. The
    // voicings list their frets in the same order.
    constexpr int chordTestOpenStrings[6] = { 40, 45, 50, 55, 59, 64 };

    // One expected table row. In frets, -1 is a muted string and 0 an open one; root and type must
    // be spelt as in the name tables, because the row number is looked up from them.
    struct ChordTestRow
    {
        const char* root;
        const char* type;
        int position;
        QNChordV1::Voicing frets;
    };

    // The voicings the product ships as they stand.
    const ChordTestRow chordTestStrummedRows[] = {
        { "C", "Maj", 0, { -1, 3, 2, 0, 1, 0 } },  { "C", "Maj", 1, { -1, 3, 5, 5, 5, 3 } },
        { "C", "Maj", 2, { 8, 10, 10, 9, 8, 8 } },  { "G", "Maj", 0, { 3, 2, 0, 0, 0, 3 } },
        { "G", "Maj", 1, { 3, 2, 0, 0, 3, 3 } },    { "G", "Maj", 2, { 3, 5, 5, 4, 3, 3 } },
        { "A", "min", 0, { -1, 0, 2, 2, 1, 0 } },   { "A", "min", 1, { 5, 7, 7, 5, 5, 5 } },
        { "A", "min", 2, { -1, 0, 10, 9, 10, 8 } }, { "G", "7", 0, { 3, 2, 0, 0, 0, 1 } },
        { "G", "7", 1, { 3, 5, 3, 4, 3, 3 } },      { "G", "7", 2, { -1, -1, 5, 7, 6, 7 } },
        { "E", "5", 0, { 0, 2, 2, -1, -1, -1 } },   { "E", "5", 1, { -1, 7, 9, 9, -1, -1 } },
        { "E", "5", 2, { -1, -1, 2, 4, 5, -1 } },
    };

    // No string is muted here. These rows need not follow the rules for generated ones: E 5 at
    // position 0 has fret 2 on the lowest string where the strummed row has 0, so the rule tests
    // skip them.
    const ChordTestRow chordTestArpeggioRows[] = {
        { "C", "Maj", 0, { 3, 3, 2, 0, 1, 0 } }, { "C", "Maj", 1, { 3, 3, 5, 5, 5, 3 } },
        { "C", "Maj", 2, { 8, 10, 10, 9, 8, 8 } }, { "A", "min", 0, { 0, 0, 2, 2, 1, 0 } },
        { "A", "min", 1, { 5, 7, 7, 5, 5, 5 } }, { "A", "min", 2, { 8, 0, 10, 9, 10, 8 } },
        { "E", "5", 0, { 2, 2, 4, 5, 7, 7 } },   { "E", "5", 1, { 7, 9, 9, 12, 12, 0 } },
        { "E", "5", 2, { 2, 2, 4, 5, 7, 1 } },
    };

    int chordTestRowOf (const ChordTestRow& r)
    {
        return QNChordV1::getPresetIndex (CHORD_TYPE_NAMES().indexOf (r.type), NOTE_NAMES().indexOf (r.root), r.position);
    }

    template <size_t N>
    bool chordTestIsListed (const ChordTestRow (&rows)[N], int row)
    {
        return std::any_of (std::begin (rows), std::end (rows), [row] (const ChordTestRow& r) { return chordTestRowOf (r) == row; });
    }

    /** Pitch classes of a chord type on a root, as a 12-bit set. */
    int chordTestTones (int typeIndex, int rootIndex)
    {
        // A type's mask holds its notes as semitones above the root, and | 1 adds the root itself.
        // Each bit is then moved up by the root and wrapped at 12: semitones 0, 4 and 7 on A,
        // which is 9, give bits 9, 1 and 4, the notes A, C sharp and E. A name that is not found
        // gives 0.
        for (const auto& group : stdChords())
            for (const auto& entry : group)
                if (entry.name == CHORD_TYPE_NAMES()[typeIndex])
                {
                    int tones = 0;
                    for (int k = 0; k < 12; ++k)
                        if (((entry.mask | 1) >> k) & 1)
                            tones |= 1 << ((rootIndex + k) % 12);
                    return tones;
                }
        return 0;
    }

    // 0 is C, so string 1 at fret 3 gives (45 + 3) % 12 = 0. Muted strings must be left out
    // beforehand, as -1 would count as one semitone below the open string.
    int chordTestPitchClass (int string, int fret)
    {
        return (chordTestOpenStrings[string] + fret) % 12;
    }

    /** Fingers a guitarist needs: one per fretted note, except that notes on the
        lowest fret may share one finger as a barre when no open string sounds
        between them. */
    int chordTestFingers (const QNChordV1::Voicing& v)
    {
        // { 3, 5, 5, 4, 3, 3 } needs four fingers: three notes lie above fret 3, and the three on
        // fret 3 share a barre. With no fretted note the lowest fret stays 99 and the count is 0.
        int lowest = 99;
        for (int f : v)
            if (f > 0)
                lowest = std::min (lowest, f);
        int above = 0, first = -1, last = -1, onLowest = 0;
        for (int s = 0; s < 6; ++s)
        {
            if (v[(size_t) s] > lowest)
                ++above;
            if (v[(size_t) s] == lowest)
            {
                if (first < 0)
                    first = s;
                last = s;
                ++onLowest;
            }
        }
        bool barre = onLowest > 1;
        // Only an open string breaks the barre; a muted one or one fretted higher up does not.
        for (int s = first; barre && s <= last; ++s)
            barre = v[(size_t) s] != 0;
        return above + (barre ? 1 : onLowest);
    }

    QNChordV1 chordTestDetect (int candidates, std::vector<int> notes, bool fromChordMap = false)
    {
        QNChordV1 chord;
        chord.detectChord (candidates, notes, fromChordMap);
        return chord;
    }
}

TEST (ChordModel, ShippedVoicingsStandExactly)
{
    for (const auto& r : chordTestStrummedRows)
    {
        SCOPED_TRACE (juce::String (r.root) + " " + r.type + " " + juce::String (r.position));
        EXPECT_EQ (QNChordV1::chordPresets()[(size_t) chordTestRowOf (r)], r.frets);
    }
    for (const auto& r : chordTestArpeggioRows)
    {
        SCOPED_TRACE (juce::String ("arpeggio ") + r.root + " " + r.type + " " + juce::String (r.position));
        EXPECT_EQ (QNChordV1::arpChordPresets()[(size_t) chordTestRowOf (r)], r.frets);
    }

    // The user's own chord has empty rows; the row formula is type x 36 + root x 3 + position.
    for (int row = QNChordV1::getPresetIndex (30, 0, 0); row < QNChordV1::numPresets; ++row)
    {
        EXPECT_EQ (QNChordV1::chordPresets()[(size_t) row], (QNChordV1::Voicing { 0, 0, 0, 0, 0, 0 }));
        EXPECT_EQ (QNChordV1::arpChordPresets()[(size_t) row], (QNChordV1::Voicing { 0, 0, 0, 0, 0, 0 }));
    }
    EXPECT_EQ (QNChordV1::getPresetIndex (2, 7, 1), 2 * 36 + 7 * 3 + 1);
    EXPECT_EQ (QNChordV1::getPresetIndex (-1, 0, 0), -1);
    // Without a range check the formula would give row 36 here, the first row of the next type.
    EXPECT_EQ (QNChordV1::getPresetIndex (0, 12, 0), -1);
}

TEST (ChordModel, EveryGeneratedStrummedVoicingIsPlayableAndPlaysOnlyChordTones)
{
    const auto& table = QNChordV1::chordPresets();
    for (int t = 0; t < 30; ++t)
        for (int r = 0; r < 12; ++r)
        {
            const int tones = chordTestTones (t, r);
            ASSERT_NE (tones, 0) << CHORD_TYPE_NAMES()[t];
            for (int p = 0; p < 3; ++p)
            {
                const int row = QNChordV1::getPresetIndex (t, r, p);
                // Listed rows are compared exactly in another test, so only generated ones are
                // held to these rules.
                if (chordTestIsListed (chordTestStrummedRows, row))
                    continue;
                const auto& v = table[(size_t) row];
                SCOPED_TRACE (NOTE_NAMES()[r] + " " + CHORD_TYPE_NAMES()[t] + " " + juce::String (p));

                int sounding = 0, first = -1, last = -1, lowest = 99, highest = 0, present = 0;
                for (int s = 0; s < 6; ++s)
                {
                    const int f = v[(size_t) s];
                    ASSERT_TRUE (f >= -1 && f <= 13) << "string " << s << " fret " << f;
                    if (f < 0)
                        continue;
                    ++sounding;
                    if (first < 0)
                        first = s;
                    last = s;
                    // Open strings sound but take no part in the stretch, which is measured
                    // between fretted notes alone.
                    if (f > 0)
                    {
                        lowest = std::min (lowest, f);
                        highest = std::max (highest, f);
                    }
                    const int pc = chordTestPitchClass (s, f);
                    EXPECT_TRUE ((tones >> pc) & 1) << "string " << s << " plays a note outside the chord";
                    present |= 1 << pc;
                }
                EXPECT_GE (sounding, 3);
                // Strings 1 to 4 all sounding gives 4 - 1 + 1 = 4; with string 2 muted only 3
                // sound and the two sides differ.
                EXPECT_EQ (last - first + 1, sounding) << "a muted string between sounding ones";
                if (highest > 0)
                {
                    EXPECT_LE (highest - lowest, 4) << "stretch wider than five frets";
                }
                EXPECT_LE (chordTestFingers (v), 4);
                EXPECT_TRUE ((present >> r) & 1) << "no root";
                // Every chord tone sounds, except perhaps the fifth of a larger chord.
                const int fifth = 1 << ((r + 7) % 12);
                // What is left after removing the notes that sound and the perfect fifth must be
                // nothing. Just the note seven semitones up is excused, so a lowered or raised
                // fifth still has to sound.
                EXPECT_EQ ((tones & ~present) & ~fifth, 0);
                if (p == 0)
                {
                    EXPECT_EQ (chordTestPitchClass (first, v[(size_t) first]), r) << "root not in the bass";
                }
            }

            // The three positions must differ from one another; this stands outside the skipping
            // loop and so covers listed rows as well.
            const int row0 = QNChordV1::getPresetIndex (t, r, 0);
            EXPECT_NE (table[(size_t) row0], table[(size_t) row0 + 1]);
            EXPECT_NE (table[(size_t) row0], table[(size_t) row0 + 2]);
            EXPECT_NE (table[(size_t) row0 + 1], table[(size_t) row0 + 2]);
        }
}

TEST (ChordModel, ArpeggioVoicingsFretEveryStringAndKeepTheShape)
{
    for (int t = 0; t < 30; ++t)
        for (int r = 0; r < 12; ++r)
        {
            const int tones = chordTestTones (t, r);
            for (int p = 0; p < 3; ++p)
            {
                const int row = QNChordV1::getPresetIndex (t, r, p);
                if (chordTestIsListed (chordTestArpeggioRows, row))
                    continue;
                const auto& arp = QNChordV1::arpChordPresets()[(size_t) row];
                const auto& strum = QNChordV1::chordPresets()[(size_t) row];
                SCOPED_TRACE (NOTE_NAMES()[r] + " " + CHORD_TYPE_NAMES()[t] + " " + juce::String (p));
                for (int s = 0; s < 6; ++s)
                {
                    ASSERT_TRUE (arp[(size_t) s] >= 0 && arp[(size_t) s] <= 13);
                    EXPECT_TRUE ((tones >> chordTestPitchClass (s, arp[(size_t) s])) & 1) << "string " << s;
                    // A string that sounds when strummed keeps its fret, so only the muted ones
                    // are filled in with another chord tone.
                    if (strum[(size_t) s] >= 0)
                    {
                        EXPECT_EQ (arp[(size_t) s], strum[(size_t) s]) << "string " << s;
                    }
                }
            }
        }
}

TEST (ChordModel, PresetLookupFollowsRootTypeAndPosition)
{
    QNChordV1 chord;
    EXPECT_EQ (chord.root, "C");
    EXPECT_EQ (chord.type, "Maj");
    EXPECT_EQ (chord.presetIndex, 0);
    EXPECT_EQ (QNChordV1::Voicing ({ chord.frets[0], chord.frets[1], chord.frets[2], chord.frets[3], chord.frets[4], chord.frets[5] }),
               QNChordV1::chordPresets()[0]);

    chord.root = "A";
    chord.type = "min";
    chord.position = 2;
    chord.updatePresetIndexAndFrets();
    EXPECT_EQ (chord.presetIndex, 36 + 27 + 2);
    EXPECT_EQ (chord.frets[2], 10);
    EXPECT_EQ (chord.frets[0], -1);

    // Position 3 is the user's voicing: the frets survive a change of root and type.
    const int userFrets[6] = { 1, 2, 3, 4, 5, 6 };
    std::copy (std::begin (userFrets), std::end (userFrets), chord.frets);
    chord.position = 3;
    chord.root = "D";
    chord.type = "7";
    chord.updatePresetIndexAndFrets();
    EXPECT_TRUE (std::equal (std::begin (userFrets), std::end (userFrets), chord.frets));
    // The row still follows root and type but leaves out the position: adding 3 would give 81, the
    // first row of the next root.
    EXPECT_EQ (chord.presetIndex, 2 * 36 + 2 * 3);

    // Names outside the tables never index them.
    for (const char* badRoot : { "", "H" })
    {
        chord.root = badRoot;
        chord.type = "Maj";
        chord.position = 0;
        chord.updatePresetIndexAndFrets();
        EXPECT_EQ (chord.presetIndex, -1);
        EXPECT_TRUE (std::equal (std::begin (userFrets), std::end (userFrets), chord.frets));
    }
    chord.root = "C";
    chord.type = "Maj";
    chord.position = -1;
    chord.updatePresetIndexAndFrets();
    EXPECT_EQ (chord.presetIndex, -1);
    EXPECT_TRUE (std::equal (std::begin (userFrets), std::end (userFrets), chord.frets));
}

TEST (ChordModel, DetectionFromHeldKeys)
{
    struct Case
    {
        const char* what;
        int candidates;
        std::vector<int> notes;
        const char* root;
        const char* type;
        int position;
    };
    // candidates limits how many of the notes may be tried as the root. For C, A, E, G a limit of
    // 1 leaves only C and gives C six; with 4 the A is tried as well, and A minor seven wins
    // because its group comes first. The position is the inversion, told by which chord note is
    // lowest, and stops at 2 because 3 marks the user's own voicing.
    const Case cases[] = {
        { "a major third: the power chord fails, the triad matches", 2, { 48, 52 }, "C", "Maj", 0 },
        { "an octave is a power chord on the lower key", 2, { 45, 57 }, "A", "5", 0 },
        { "group before candidate: the second root's seventh beats the first root's sixth", 4, { 48, 57, 52, 55 }, "A", "m7", 1 },
        { "candidates limit the roots that are tried", 1, { 48, 57, 52, 55 }, "C", "6", 0 },
        { "a type without a selector name is passed over", 4, { 48, 50, 55, 58 }, "C", "9", 0 },
        { "third in the bass: first inversion", 3, { 52, 55, 60 }, "C", "Maj", 1 },
        { "fifth in the bass: second inversion", 3, { 55, 60, 64 }, "C", "Maj", 2 },
        { "seventh in the bass counts as the second position at most", 4, { 46, 48, 52, 55 }, "C", "7", 2 },
        { "one key: its name, a user chord", 1, { 61 }, "C#", "User", 3 },
        { "no match", 3, { 48, 49, 50 }, "C", "User", 3 },
        { "no keys", 0, {}, "C", "User", 3 },
        { "no candidates", 0, { 48, 52, 55 }, "C", "User", 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        QNChordV1 chord;
        // No case expects G, so a root left untouched is noticed; 7 on the lowest string marks
        // frets that were not replaced.
        chord.root = "G";
        chord.frets[0] = 7;
        chord.detectChord (c.candidates, c.notes, false);
        EXPECT_EQ (chord.root, c.root);
        EXPECT_EQ (chord.type, c.type);
        EXPECT_EQ (chord.position, c.position);
        if (c.position == 3)
            EXPECT_EQ (chord.frets[0], 7) << "the frets stay when nothing is recognised";
        else
            EXPECT_EQ (chord.frets[0], QNChordV1::chordPresets()[(size_t) chord.presetIndex][0]);
    }
}

TEST (ChordModel, ChordMapEditsDetectTheVoicing)
{
    QNChordV1 chord;
    const int preset[6] = { 8, 10, 10, 9, 8, 8 };
    std::copy (std::begin (preset), std::end (preset), chord.frets);
    chord.root = "E";
    chord.type = "User";
    // Here the position comes from the matching table row, not from the lowest note: C is in the
    // bass, yet the shape is that of position 2.
    chord.updateChordFromChordmap (chordTestOpenStrings);
    EXPECT_EQ (chord.root, "C");
    EXPECT_EQ (chord.type, "Maj");
    EXPECT_EQ (chord.position, 2);
    EXPECT_EQ (chord.presetIndex, 2);

    // A C major shape that is no preset voicing: known chord, the user's voicing.
    const int own[6] = { -1, 3, 5, 5, 5, 8 };
    // It differs from the C major row at position 1 on the highest string alone, fret 8 in place
    // of 3; one different string is enough to make it the user's.
    std::copy (std::begin (own), std::end (own), chord.frets);
    chord.updateChordFromChordmap (chordTestOpenStrings);
    EXPECT_EQ (chord.type, "Maj");
    EXPECT_EQ (chord.position, 3);
    EXPECT_TRUE (std::equal (std::begin (own), std::end (own), chord.frets));

    // An edit that gives no known chord keeps the frets as edited.
    const int cluster[6] = { -1, 3, 0, 6, -1, -1 };
    std::copy (std::begin (cluster), std::end (cluster), chord.frets);
    chord.updateChordFromChordmap (chordTestOpenStrings);
    EXPECT_EQ (chord.root, "C");
    EXPECT_EQ (chord.type, "User");
    EXPECT_EQ (chord.position, 3);
    EXPECT_TRUE (std::equal (std::begin (cluster), std::end (cluster), chord.frets));

    // Only notes of strings 0..3 are root candidates: with the A on string 4 a
    // root, C E G A would be A minor seven; without, it is C six.
    const int sixth[6] = { -1, 3, 2, 0, 10, -1 };
    std::copy (std::begin (sixth), std::end (sixth), chord.frets);
    chord.updateChordFromChordmap (chordTestOpenStrings);
    EXPECT_EQ (chord.root, "C");
    EXPECT_EQ (chord.type, "6");

    // Every shipped voicing is recognised as itself.
    for (const auto& r : chordTestStrummedRows)
    {
        SCOPED_TRACE (juce::String (r.root) + " " + r.type + " " + juce::String (r.position));
        QNChordV1 c;
        std::copy (r.frets.begin(), r.frets.end(), c.frets);
        c.updateChordFromChordmap (chordTestOpenStrings);
        EXPECT_EQ (c.root, r.root);
        EXPECT_EQ (c.type, r.type);
        EXPECT_EQ (c.position, r.position);
    }
}

TEST (ChordModel, ChordNotesAreTheKeysThatPlayTheChord)
{
    auto notesOf = [] (const char* root, const char* type)
    {
        QNChordV1 chord;
        chord.root = root;
        chord.type = type;
        const auto list = chord.getChordNotes();
        return std::vector<int> (list.begin(), list.end());
    };
    // Roots count up from 36 for C, and the notes follow in rising order. The ninth of B M9 lies
    // two semitones above the root, at 49, not an octave higher. A user chord gives its root
    // alone, and an empty root name gives no keys.
    EXPECT_EQ (notesOf ("C", "Maj"), (std::vector<int> { 36, 40, 43 }));
    EXPECT_EQ (notesOf ("A", "m7"), (std::vector<int> { 45, 48, 52, 55 }));
    EXPECT_EQ (notesOf ("B", "M9"), (std::vector<int> { 47, 49, 51, 54, 58 }));
    EXPECT_EQ (notesOf ("E", "5"), (std::vector<int> { 40, 47 }));
    EXPECT_EQ (notesOf ("D", "User"), (std::vector<int> { 38 }));
    EXPECT_TRUE (notesOf ("", "Maj").empty());

    // Held in chord-detection mode, the keys of a triad give the chord back.
    for (int r = 0; r < 12; ++r)
        for (const char* type : { "Maj", "min", "7", "dim" })
        {
            QNChordV1 chord;
            chord.root = NOTE_NAMES()[r];
            chord.type = type;
            const auto keys = chord.getChordNotes();
            // All keys are candidates, and the lowest one is the root, so the position has to come
            // back as 0.
            const auto back = chordTestDetect ((int) keys.size(), std::vector<int> (keys.begin(), keys.end()));
            EXPECT_EQ (back.root, chord.root);
            EXPECT_EQ (back.type, chord.type);
            EXPECT_EQ (back.position, 0);
        }
}

TEST (ChordModel, GeneratedTablesKeepEveryShippedVoicing)
{
    // A fingerprint of every strummed and arpeggio row: a change to the voicing
    // search that moves any chord of any type, root or position shows here.
    std::uint64_t hash = 1469598103934665603ull;
    for (const auto* table : { &QNChordV1::chordPresets(), &QNChordV1::arpChordPresets() })
        for (const auto& row : *table)
            for (int fret : row)
                hash = (hash ^ (std::uint64_t) (fret + 7)) * 1099511628211ull;
    // A mismatch says only that something changed, not which row. An intended change to the tables
    // needs this number worked out again.
    EXPECT_EQ (hash, 0xbc9649e8c2646785ull);
}
