#pragma once

/** Where the guitar finds its natural harmonics and slide-out corrections.

    Keyboard harmonics are indexed by semitones above E2 (44 keys); fretted
    harmonics by string, then node (frets 3, 5, 7, 9, 12).

    Constant tables; any thread. */
struct QNGHarmonicTable
{
    /** String of the natural harmonic of each key. */
    static constexpr int noteStrings[44] = { 0, 0, 0, 1, 1, 1, 0, 0, 0, 2, 2, 2, 1, 1, 3, 3, 0, 2, 4, 4, 4, 1,
                                             3, 5, 5, 4, 4, 3, 3, 2, 2, 5, 5, 3, 3, 4, 5, 5, 4, 4, 5, 5, 5, 5 };
    /** Fret of the natural harmonic of each key. */
    static constexpr int noteFrets[44] = { 12, 12, 12, 12, 12, 12, 7, 7, 7, 12, 12, 12, 7, 7, 12, 12, 9, 7, 12, 12, 12, 9,
                                           7,  12, 12, 7,  7,  5,  5, 3, 3, 7,  7,  3,  3, 9,  5,  5, 3, 3, 9,  9,  3, 3 };
    /** Pitch shift of the natural harmonic sample of each key. */
    static constexpr int notePitchShifts[44] = { 0,  1, 2, -2, -1, 0,  -1, 0, 1, -1, 0, 1, 0, 1, -1,
                                                 0,  0, 0, -1, 0,  1,  0,  0, -1, 0, -1, 0, 0, 1, 0,
                                                 1,  0, 1, -1, 0,  0,  0,  1, 0, 1,  0, 1, -1, 0 };
    /** Harmonic string of a fretted natural harmonic, by string then node. */
    static constexpr int frettedStrings[30] = { 4, 1, 0, 0, 0, 5, 2, 1, 1, 1, 2, 3, 2, 4, 2,
                                                3, 3, 3, 5, 3, 4, 5, 4, 4, 4, 5, 5, 5, 5, 5 };
    /** Harmonic fret of a fretted natural harmonic, by string then node. */
    static constexpr int frettedFrets[30] = { 12, 7, 7, 9, 12, 12, 7, 7, 9, 12, 3, 7, 7, 7, 12,
                                              3,  5, 7, 7, 12, 3,  7, 7, 9, 12, 3, 5, 7, 9, 12 };
    /** Fret correction of slide-out notes by sounding pitch, from pitch 43. */
    static constexpr int slideOutPitchShifts[46] = { 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1,
                                                     0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0,
                                                     1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0 };
};
