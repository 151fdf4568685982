#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/*  The shared vocabulary of the plug-in: note names, transpose texts, preset
    categories, quantize and time-signature texts, chord type and position
    names, the interval masks of the recognised chord types, the riff note
    label modes and the keyboard skin names.

    Parameters, pages and the user files address several of these tables by
    index (time signature, quantize, chord type, category), so their order is
    part of the file formats and must never change.

    Each table is built on its first use, inside the function that returns
    it, so no static initialiser elsewhere can see it half-built. After that
    they never change.

    Threading: every function may be called from any thread. The first call
    of a table builds it (and allocates); call initialiseSharedTables() once on
    the message thread before the audio thread starts, so that the audio
    thread only ever reads tables that already exist.
*/

/** The sharp note names "C" .. "B"; index = pitch class (0 = C). 12 entries. */
const juce::StringArray& NOTE_NAMES();

/** The transpose texts "+0" .. "+11"; index = semitones. 12 entries. */
const juce::StringArray& TRANSPOSE_NAMES();

/** The 12 note names followed by "--" (index 12, no chord root detected). */
const std::array<juce::String, 13>& NOTE_NAMES_DETECT();

/** The preset and user-file categories "Rock" .. "Other"; index = category number. */
const std::array<juce::String, 13>& CATEGORIES();

/** The quantize texts "1/64" .. "1/1"; index = quantize value of riffs and strum patterns. */
const std::array<juce::String, 7>& QUANTIZES();

/** The time-signature texts; index = time-signature value. Names ending in "Tri" are triplet grids. */
const std::array<juce::String, 11>& TIME_SIGNATURES();

/** The chord types of the chord selectors; index = chord type number. "User" is last (30). */
const juce::StringArray& CHORD_TYPE_NAMES();

/** The chord voicing positions "1", "2", "3" and "User" (index 3, the user's own voicing). */
const std::array<juce::String, 4>& CHORD_POS_NAMES();

/** One chord type that chord detection recognises. */
struct QNStdChord
{
    /** The chord type's name (as in CHORD_TYPE_NAMES, except "7sus2", which has no entry there). */
    juce::String name;
    /** Interval mask: bit n (1..11) set means the note n semitones above the root belongs to the chord. Bit 0 is never set. */
    int mask;
};

/** The recognised chord types in three groups of 1, 9 and 21, searched in this order. */
const std::array<std::vector<QNStdChord>, 3>& stdChords();

/** The riff editor's note label modes; index = the setting "riffNoteDisp". 6 entries. */
const std::array<juce::String, 6>& riffNoteDispTypes();

/** The on-screen keyboard skins; index = the setting "KBSkin". 3 entries. */
const std::array<juce::String, 3>& KeyboardSkinNames();

/** Builds every constant table above. Call once on the message thread before audio starts;
    further calls do nothing. */
void initialiseSharedTables();
