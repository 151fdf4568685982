#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <vector>

class QNRiff;
struct QNRiffNote;

/** What the riff generators (the dice and the MIDI import) need of the riffer:
    the riff being edited, its step grid, the guitar's strings, and the few
    hooks through which the product's riffer, strummer and chord tables answer.
    It also holds the lane operations the generators edit the riff with.

    The riffer fills one in just before a generator runs; tests fill one in by
    hand. A hook left empty gives the stated fallback.

    Lanes are addressed as in the riff editor: 0..numStrings - 1 the strings,
    6 the FX lane, 7 the chord-strum lane (stored in list 8). Any other lane
    number addresses nothing.

    Threading: message thread only, like every edit of the riff being edited.
*/
class QNRiffEditContext
{
public:
    /** A chord as the strum code sees it: six frets (-1 = string not played),
        the root and type as indices into NOTE_NAMES and CHORD_TYPE_NAMES (-1
        when the chord's names are not in those tables) and the voicing position. */
    struct Chord
    {
        std::array<int, 6> frets { -1, -1, -1, -1, -1, -1 };
        int root = -1;
        int type = -1;
        int position = 0;
    };

    //==============================================================================
    /** The riff being edited; the generators do nothing without one. */
    QNRiff* riff = nullptr;
    /** Index into TIME_SIGNATURES of the riffer's grid. */
    int timeSignature = 2;
    /** Steps per measure of the riffer's grid. */
    int measureSteps = 16;
    /** Length of one step in ticks of 480 per quarter note. */
    int stepTicks = 120;
    /** Number of string lanes. */
    int numStrings = 6;
    /** Sounding MIDI note of each open string, lowest string first. */
    std::array<int, 6> openStringNotes { 40, 45, 50, 55, 59, 64 };
    /** Velocity of newly drawn notes. */
    int insertVelocity = 80;
    /** FX type of a newly added FX note. */
    int defaultFxArticulation = 6;

    /** The MIDI note of an FX type. Empty: type + 89 for types below 8, else 101. */
    std::function<int (int fxType)> getFxNote;

    /** The strummer's current chord as the audio thread last published it;
        returns false when the strummer held none (or nothing was published yet).
        Empty: no strummer. */
    std::function<bool (Chord& chord)> getStrummerChord;

    /** The strings a strum of type strumType (0 down, 1 down favouring the upper
        strings, 2 up) at this velocity sounds on a chord with these frets, in play
        order, with the strummer's velocity window applied. Empty: asks a
        QNStrummer of its own (QNStrummer::setStrumNotes). */
    std::function<std::vector<int> (const std::array<int, 6>& frets, int strumType, int velocity)> getStrumStrings;

    /** The preset frets of a chord (root and type as NOTE_NAMES and
        CHORD_TYPE_NAMES indices, position 0..2). Empty: the strummed preset
        voicing of QNChordV1; no string played for "User" or an index out of range. */
    std::function<std::array<int, 6> (int root, int chordType, int position)> getChordFrets;

    //==============================================================================
    /** getFxNote, or its fallback. */
    int fxNote (int fxType) const;
    /** getStrumStrings, or its fallback. */
    std::vector<int> strumStrings (const std::array<int, 6>& frets, int strumType, int velocity) const;
    /** getChordFrets, or its fallback. */
    std::array<int, 6> chordFrets (int root, int chordType, int position) const;

    /** True when the riff exists and the grid can be stepped through. */
    bool hasUsableGrid() const noexcept;

    /** The note list of a lane, or null for a lane that addresses nothing. */
    juce::OwnedArray<QNRiffNote>* laneList (int lane) const;

    /** The first note of the lane, in list order, whose span covers step; or null. */
    QNRiffNote* findCovering (int lane, int step) const;

    /** Inserts a new note at step, after the notes that begin at or before it, with
        the values of a freshly drawn note: string notes get fret and velocity, FX
        notes velocity and the default FX type, chord strums velocity, a down
        stroke and a strum time of 12 ms. The riff owns the note; null for a lane
        that addresses nothing. */
    QNRiffNote* addNote (int step, int lane, int fret, int velocity);

    /** Copies the first note of the lane covering step (every field, bend points
        included) to begin + offset, with begin and end moved by offset and kept
        inside the riff. Returns the copy, or null when no note covers step. */
    QNRiffNote* copyNoteOnString (int step, int lane, int offset);
};
