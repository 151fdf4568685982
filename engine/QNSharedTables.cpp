/*
 * Turns literal arrays into constant tables, each held as a static local of the function that
 * returns it. The language guarantees one construction even when threads race for the first call,
 * and callers then share the same object by const reference. initialiseSharedTables calls every
 * table function once, so the allocations are over before audio runs. Some entries matter beyond
 * display: the sequencer's grid depends on the order and spelling of the time signatures.
 */
#include "QNSharedTables.h"

namespace
{
    // N is deduced from the literal list and becomes part of the result type, so a list with a
    // missing or extra text no longer compiles against a table declared with 13 entries.
    template <size_t N>
    std::array<juce::String, N> makeStrings (const char* const (&texts)[N])
    {
        std::array<juce::String, N> result;
        for (size_t i = 0; i < N; ++i)
            result[i] = juce::String (texts[i]);
        return result;
    }

    // A StringArray carries no size in its type, so a missing or extra text here compiles and
    // silently shifts the indices behind it.
    template <size_t N>
    juce::StringArray makeStringArray (const char* const (&texts)[N])
    {
        juce::StringArray result;
        for (auto* text : texts)
            result.add (juce::String (text));
        return result;
    }

    constexpr const char* noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    struct ChordEntry
    {
        const char* name;
        int mask;
    };

    // Group 0: the power chord; group 1: triads and plain sevenths;
    // group 2: everything else. Detection searches the groups in this order.
    constexpr ChordEntry chordGroup0[] = {
        { "5", 128 }
    };

    // Masks are sums of 1 << interval: "Maj" is 16 + 128 = 144 (intervals 4 and 7), "7" adds 1024
    // for interval 10 and gives 1168.
    constexpr ChordEntry chordGroup1[] = {
        { "Maj", 144 }, { "min", 136 }, { "sus2", 132 }, { "sus4", 160 }, { "aug", 272 },
        { "dim", 72 }, { "7", 1168 }, { "M7", 2192 }, { "m7", 1160 }
    };

    // Extensions are folded into one octave, so the ninth is bit 2: "9" is 1168 + 4 = 1172. Some
    // chords share their notes with one in group 1, as C6 (656) does with Am7 (1160), so moving an
    // entry between groups can change which name is found first.
    constexpr ChordEntry chordGroup2[] = {
        { "6", 656 }, { "m6", 648 }, { "add9", 148 }, { "madd9", 140 }, { "7sus2", 1156 },
        { "7sus4", 1184 }, { "aug7", 1296 }, { "dim7", 584 }, { "7b5", 1104 }, { "M7b5", 2128 },
        { "m7b5", 1096 }, { "mM7", 2184 }, { "7b9", 1170 }, { "7#9", 1176 }, { "9", 1172 },
        { "M9", 2196 }, { "m9", 1164 }, { "m11", 1192 }, { "7add11", 1200 }, { "13", 1680 },
        { "6/9", 660 }
    };

    // Entries keep their order, which is also the search order inside a group.
    template <size_t N>
    std::vector<QNStdChord> makeChordGroup (const ChordEntry (&entries)[N])
    {
        std::vector<QNStdChord> group;
        group.reserve (N);
        for (const auto& e : entries)
            group.push_back ({ juce::String (e.name), e.mask });
        return group;
    }
}

const juce::StringArray& NOTE_NAMES()
{
    static const juce::StringArray table = makeStringArray (noteNames);
    return table;
}

const juce::StringArray& TRANSPOSE_NAMES()
{
    static const juce::StringArray table = makeStringArray ({ "+0", "+1", "+2", "+3", "+4", "+5",
                                                              "+6", "+7", "+8", "+9", "+10", "+11" });
    return table;
}

const std::array<juce::String, 13>& NOTE_NAMES_DETECT()
{
    // The twelve names are spelled out again rather than taken from noteNames, so a changed
    // spelling has to be made in both places.
    static const std::array<juce::String, 13> table = makeStrings ({ "C", "C#", "D", "D#", "E", "F", "F#",
                                                                     "G", "G#", "A", "A#", "B", "--" });
    return table;
}

const std::array<juce::String, 13>& CATEGORIES()
{
    static const std::array<juce::String, 13> table = makeStrings ({ "Rock", "Pop", "Metal", "Jazz", "Blues",
                                                                     "Funk", "Folk", "R&B", "Country",
                                                                     "Alternative", "Classical", "Reggae",
                                                                     "Other" });
    return table;
}

const std::array<juce::String, 7>& QUANTIZES()
{
    // Each entry doubles the one before, matching the shift in QNSequencer::applyGrid: index 2,
    // "1/16", gives 60 << 2 = 240 ticks.
    static const std::array<juce::String, 7> table = makeStrings ({ "1/64", "1/32", "1/16", "1/8",
                                                                    "1/4", "1/2", "1/1" });
    return table;
}

const std::array<juce::String, 11>& TIME_SIGNATURES()
{
    // QNSequencer::applyGrid searches these texts for "Tri" to choose triplet steps, and
    // stepsPerCycleFor maps the first six by position, so both wording and order affect playback.
    static const std::array<juce::String, 11> table = makeStrings ({ "2/4", "3/4", "4/4", "6/8", "4/4Tri",
                                                                     "3/4Tri", "5/4", "6/4", "7/4", "8/4",
                                                                     "8/4Tri" });
    return table;
}

const juce::StringArray& CHORD_TYPE_NAMES()
{
    // The order differs from that of stdChords, so a detected chord has to be matched here by
    // name, not by its place in a group.
    static const juce::StringArray table = makeStringArray ({
        "Maj", "min", "7", "M7", "m7", "sus2", "sus4", "6",
        "5", "aug", "dim", "add9", "madd9", "m9", "m11", "M9",
        "M7b5", "7#9", "7b5", "7b9", "7sus4", "9", "13", "dim7",
        "m6", "m7b5", "mM7", "aug7", "7add11", "6/9", "User" });
    return table;
}

const std::array<juce::String, 4>& CHORD_POS_NAMES()
{
    static const std::array<juce::String, 4> table = makeStrings ({ "1", "2", "3", "User" });
    return table;
}

const std::array<std::vector<QNStdChord>, 3>& stdChords()
{
    static const std::array<std::vector<QNStdChord>, 3> table { makeChordGroup (chordGroup0),
                                                                makeChordGroup (chordGroup1),
                                                                makeChordGroup (chordGroup2) };
    return table;
}

const std::array<juce::String, 6>& riffNoteDispTypes()
{
    static const std::array<juce::String, 6> table = makeStrings ({ "Fret", "Pitch", "Pitch & Fret",
                                                                    "Velocity", "Duration", "Off Velocity" });
    return table;
}

const std::array<juce::String, 3>& KeyboardSkinNames()
{
    static const std::array<juce::String, 3> table = makeStrings ({ "Control Keys", "Seaboard Keys", "Dark Keys" });
    return table;
}

// The returned references are discarded; the calls matter only for building. A new table needs its
// own call here, or its first user pays for the construction.
void initialiseSharedTables()
{
    NOTE_NAMES();
    TRANSPOSE_NAMES();
    NOTE_NAMES_DETECT();
    CATEGORIES();
    QUANTIZES();
    TIME_SIGNATURES();
    CHORD_TYPE_NAMES();
    CHORD_POS_NAMES();
    stdChords();
    riffNoteDispTypes();
    KeyboardSkinNames();
}
