#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** One named pitch-class set: a chord type, a further chord name or a scale. */
struct QNScalePreset
{
    /** Equals the row number in QNScale::scalePresets_ (0..119). */
    int index;
    /** The text shown in the chord/scale selector. */
    const char* name;
    /** Flag n set: the note n semitones above the root belongs to the set. Flag 0 (the root) is always set. */
    std::array<bool, 12> flags;

    /** The name as a juce::String. */
    juce::String getName() const    { return juce::String (name); }
};

/** The table of named pitch-class sets that the dice generator picks its notes from.

    Rows 0 to 29 are the chord types in the order of CHORD_TYPE_NAMES 0 to 29
    (some under other names: "M", "m", "M6", "Power"), so a row number below 30
    is also a chord type number. Rows 30 to 80 are further chord names, rows 81
    to 119 scales. The dice panel offers rows 0 to 29 only, with item id = row + 1.

    The table is constant data, complete before any code runs, and is never
    changed: any thread may read it at any time without allocating.
*/
class QNScale
{
public:
    /** Number of rows in scalePresets_. */
    static constexpr int numPresets = 120;

    /** The rows, indexed by row number 0..119. */
    static const std::array<QNScalePreset, numPresets> scalePresets_;
};
