#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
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

    Every note has an identity (id): a note made fresh gets a new one, a copy
    keeps its original's, so a snapshot of a riff (the undo history, the audio
    thread's copy) names its notes as the riff does. Code that makes a new note
    from another one takes its fields with takeFieldsOf, which keeps the new
    note's own id. Files do not hold ids, and == ignores them.

    Threading: no synchronisation of its own. The riffer's audio thread reads only
    notes of a riff copy that no other thread changes. Ids are drawn from one
    process-wide atomic counter, so notes may be made on any thread.
*/
struct QNRiffNote
{
    /** A note's identity; 0 names no note. */
    using Id = std::uint64_t;

    /** A new identity, never handed out before in this process. Any thread. */
    static Id makeId() noexcept;

    /** This note's identity (see the class comment). */
    Id id = makeId();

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

    /** The attributes the riff editor sets on the selected notes (the riff grid's
        setAttribute); the number is what the page passes. */
    enum AttributeEnum
    {
        Fret = 0,
        Velocity,
        OffVelocity,
        Articulation,
        LegatoType,
        ExpressionPosition,
        VibratoRange,
        VibratoType,
        BendType,
        Duration,
        StrumDirection,
        StrumTime,
        ChordRoot,
        ChordType,
        ChordPosition
    };

    /** Sets the bend type and replaces the points with that type's preset curve. When the type is
        already the current one nothing changes, so hand-edited points survive. */
    void setBendType (int type);

    /** Takes every field of another note, bend points included, but keeps this
        note's own id: the way to make a new note that looks like another one. */
    void takeFieldsOf (const QNRiffNote& other);

    /** True when every field, bend points included, equals the other note's;
        the ids are not compared. */
    bool operator== (const QNRiffNote& other) const noexcept;
    bool operator!= (const QNRiffNote& other) const noexcept { return ! operator== (other); }

    /** Bend type names; index = bendType. */
    static const std::array<juce::String, 4> bendTypeNames_;
    /** Legato names; index = legato. */
    static const std::array<juce::String, 4> legatoNames_;
    /** Vibrato rate names of the riff editor. */
    static const std::array<juce::String, 5> vibratoTypeNames_;
};
