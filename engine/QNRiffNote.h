#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** One point of a riff note's bend curve. */
struct QNBendPoint
{
    /** Where the point lies, as a fraction 0.0..1.0 of the note's length. */
    double position = 0.0;
    /** Bend in quarter tones: 4 = a whole tone up, 0 = unbent. */
    int value = 0;

    bool operator== (const QNBendPoint& other) const noexcept { return position == other.position && value == other.value; }
    bool operator!= (const QNBendPoint& other) const noexcept { return ! operator== (other); }
};

/** One note of a riff: a fretted string note, an FX noise or a chord strum.

    A plain value type; copies are deep (the bend points are copied too).
    Threading: no synchronisation of its own. The riffer's audio thread reads only
    notes of a riff copy that no other thread changes.
*/
struct QNRiffNote
{
    /** 0 string note, 1 FX note, 2 chord strum. */
    int kind = 0;
    /** 1..127. */
    int velocity = 0;
    /** 0..127, velocity of the note-off. */
    int offVelocity = 65;
    /** First step the note covers. */
    int begin = 0;
    /** Last step the note covers (inclusive). */
    int end = 0;
    /** String notes and chord strums: the riffer's articulation index; FX notes: the FX type. */
    int articulation = 0;
    /** Lane: 0..5 strings, 6 FX, 7 chord strum. */
    int string = 0;
    /** 0..22. */
    int fret = 0;
    /** Index into legatoNames_: 0 none, 1 legato slide, 2 hammer-on/pull-off, 3 slide out. */
    int legato = 0;
    /** Percent of the note's length at which a slide out fires. */
    int expPos = 50;
    /** Index into bendTypeNames_. */
    int bendType = 0;
    /** The bend curve, in ascending position. */
    std::vector<QNBendPoint> bendPoints;
    /** Vibrato depth in percent; 0 = none. */
    int vibrato = 0;
    /** Sounding length in percent of the note's span. */
    int duration = 100;
    /** Strum direction: true = down, false = up. */
    bool direction = false;
    /** Strum duration in milliseconds. */
    int strumTime = 0;
    /** Chord root 0..11. */
    int chordRoot = 0;
    /** Index into CHORD_TYPE_NAMES. */
    int chordType = 0;
    /** Index into CHORD_POS_NAMES; 3 = the user's own voicing. */
    int chordPos = 0;

    /** Sets the bend type and replaces the points with that type's preset curve. When the type is
        already the current one nothing changes, so hand-edited points survive. */
    void setBendType (int type);

    /** True when every field, bend points included, equals the other note's. */
    bool operator== (const QNRiffNote& other) const noexcept;
    bool operator!= (const QNRiffNote& other) const noexcept { return ! operator== (other); }

    /** Bend type names; index = bendType. */
    static const std::array<juce::String, 4> bendTypeNames_;
    /** Legato names; index = legato. */
    static const std::array<juce::String, 4> legatoNames_;
    /** Vibrato rate names of the riff editor. */
    static const std::array<juce::String, 5> vibratoTypeNames_;
};
