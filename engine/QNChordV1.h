#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <span>
#include <list>

/** One guitar chord: a root name, a chord type name, a voicing position and the
    fret of each of the six strings (string 0 = low E; -1 = string not played).

    Positions 0, 1 and 2 are the three preset voicings of the root and type
    (shown "1", "2", "3"); position 3 is the user's own voicing, whose frets no
    lookup ever overwrites. The preset voicings come from two constant tables:
    chordPresets() for strummed chords (muted strings -1) and arpChordPresets()
    (every string fretted, so that each string can be picked alone).

    Threading: a chord is a plain value owned by whoever holds it; one thread at
    a time. detectChord and updatePresetIndexAndFrets do not allocate (names are
    taken from the shared tables), so the audio thread may run them once the
    tables exist. The preset tables are built on their first use and are
    read-only afterwards; call initialisePresetTables() on the message thread
    before audio starts (building them takes a few milliseconds). getChordNotes
    allocates its list. */
class QNChordV1
{
public:
    /** Strings of the guitar. */
    static constexpr int numStrings = 6;
    /** Chord types, as CHORD_TYPE_NAMES ("User" is the last). */
    static constexpr int numTypes = 31;
    /** Type number of "User", the user's own chord. */
    static constexpr int userType = 30;
    /** Roots, as NOTE_NAMES. */
    static constexpr int numRoots = 12;
    /** Preset voicings per root and type. */
    static constexpr int numPositions = 3;
    /** The position of the user's own voicing. */
    static constexpr int userPosition = 3;
    /** Rows of each preset table: type x 36 + root x 3 + position. */
    static constexpr int numPresets = numTypes * numRoots * numPositions;
    /** Highest fret of the strummed preset voicings. */
    static constexpr int highestPresetFret = 13;

    /** Six frets, lowest string first. */
    using Voicing = std::array<int, numStrings>;
    /** One preset table. */
    using PresetTable = std::array<Voicing, numPresets>;

    /** A C major chord in its first voicing (root "C", type "Maj", position 0,
        preset index 0, frets -1, 3, 2, 0, 1, 0). Does not touch the tables. */
    QNChordV1();

    //==============================================================================
    /** Recomputes the preset index from root, type and position (type index x 36
        + root index x 3 + position mod 3) and, unless the position is 3, copies
        that row of chordPresets() into the frets. A root or type that is not in
        its table, or a position outside 0..3, leaves the frets alone and sets the
        preset index to -1. */
    void updatePresetIndexAndFrets();

    /** Re-detects root, type and position after the frets were edited one string
        at a time: offsets[i] is the MIDI note of string i's open string. Every
        played string gives fret + offset; a note whose pitch class is already
        taken is skipped; the notes from strings 0..3 are the root candidates.
        The frets stay as they are (position 3 when they are no preset voicing). */
    void updateChordFromChordmap (const int* offsets);

    /** Sets root, type and position from a set of MIDI notes. The first
        `candidates` notes are tried as the root, in order, within each group of
        the recognised chord types (stdChords), group by group; the first type
        whose interval mask covers every note wins. The position is then the
        matching preset voicing when fromChordMap is set (3 when the frets are no
        preset), otherwise the inversion given by the lowest note (0 root
        position, 1 first chord tone in the bass, 2 beyond); a position other
        than 3 looks the frets up. No match: root "C", type "User", position 3,
        frets unchanged. One note: that note's name, type "User", position 3. */
    void detectChord (int candidates, std::span<const int> notes, bool fromChordMap);

    /** The keys that play this chord in chord-detection mode: the root key 36 +
        root index followed by the key of every other chord tone above it, in
        increasing order (all within the chord keys 36..59). A chord whose type
        is not a recognised type gives the root key alone; an unknown root gives
        an empty list. */
    std::list<int> getChordNotes() const;

    /** The same keys written into keys (at most capacity of them, root first); returns how
        many. Allocates nothing, for the audio thread. */
    int getChordNotes (int* keys, int capacity) const noexcept;

    //==============================================================================
    /** The index of the root in NOTE_NAMES, or -1. */
    int getRootIndex() const noexcept;
    /** The index of the type in CHORD_TYPE_NAMES, or -1. */
    int getTypeIndex() const noexcept;
    /** True when a chord of a known type other than "User" plays the user's
        own voicing (position 3) rather than one of its preset voicings. */
    bool isOwnVoicing() const noexcept;

    /** The preset row of a type, root and position (0..2), or -1 when any of them
        is out of range. */
    static int getPresetIndex (int typeIndex, int rootIndex, int position) noexcept;

    /** The strummed voicings: frets 0..13, -1 for a muted string. The "User" rows
        are all 0. Built on first use. */
    static const PresetTable& chordPresets();

    /** The same voicings with every muted string given a fret that sounds a chord
        tone near the shape, so that each string can be picked alone. Built on
        first use. */
    static const PresetTable& arpChordPresets();

    /** Builds both preset tables. Message thread, before audio starts; further
        calls do nothing. */
    static void initialisePresetTables();

    /** Same root, type, position and frets (the preset index is derived). */
    bool operator== (const QNChordV1& other) const noexcept;
    /** Not operator==. */
    bool operator!= (const QNChordV1& other) const noexcept { return ! operator== (other); }

    //==============================================================================
    /** Note name, one of NOTE_NAMES ("C" .. "B"). */
    juce::String root;
    /** Chord type name, one of CHORD_TYPE_NAMES; "User" for the user's own chord. */
    juce::String type;
    /** 0, 1, 2: a preset voicing; 3: the user's own voicing. */
    int position = 0;
    /** Row of the preset tables, or -1 when root or type is unknown. */
    int presetIndex = 0;
    /** Fret per string, string 0 (low E) first; -1 = string not played. */
    int frets[numStrings] = { -1, 3, 2, 0, 1, 0 };
};
