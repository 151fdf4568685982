#pragma once

#include <cstdint>

/** The note description inside an engine message: which sample group, note,
    string and fret, the velocities and the flags that shape the voice.
    Plain value type; every builder starts from these defaults. */
struct QNCtrlExt
{
    /** Sample group id; -1 = not chosen yet (the control module fills it). */
    int32_t group = -1;
    /** Second group id; carried unchanged. */
    int32_t group2 = -1;
    /** Sounding MIDI note (open string + fret); 0 for noise and effect notes. */
    int32_t note = -1;
    /** Incoming key plus capo; matches note-offs. */
    int32_t key = -1;
    /** 1 to 127; the release velocity on note-offs. */
    int32_t velocity = -1;
    /** Velocity of the MIDI output; negative = use velocity. */
    int32_t midiVelocity = -1;
    /** Semitones by which the sample is shifted (capo and string tuner). */
    int32_t capoOffset = 0;
    /** String 0 (lowest) to 5. */
    int32_t string = -1;
    /** Fret 0 to 22. */
    int32_t fret = -1;
    /** String shown to the user; index into the MIDI channel map. */
    int32_t displayString = -1;
    /** Capo plus fret. */
    int32_t absoluteFret = -1;
    /** Shown on the fretboard; sends the note to the MIDI output. */
    bool showOnFretboard = false;
    /** A natural harmonic; sends the note to the MIDI output. */
    bool naturalHarmonic = false;
    /** The voice follows the instrument's bend ratio. */
    bool followsBend = false;
    /** The voice joins the modulation-wheel list. */
    bool followsMod = false;
    /** Carried unchanged. */
    bool auxFlag1 = false, auxFlag2 = false;
    /** The note comes from a generator. */
    bool generated = false;
    /** Seconds added to the attack. */
    float extraAttack = 0.0f;
    /** A fast release may cut the voice. */
    bool chokable = true;
    /** Releasing the note also sends its harmonic partner. */
    bool harmonicAdd = false;
    /** Target of a tab jump. */
    int32_t tabMeasure = -1, tabBeat = -1;
    /** The song a tab jump was aimed at (its load generation); 0 aims at
        whichever song is playing. A jump meant for another song is dropped. */
    uint32_t tabGeneration = 0;
    /** Carried unchanged. */
    int32_t auxInt1 = 0, auxInt2 = 0;
    float auxFloat1 = -1.0f;
    bool auxFlag3 = false;
    float auxFloat2 = 1.0f;
    float auxFloat3 = -1.0f, auxFloat4 = -1.0f;
    /** Take the bend and modulation flags from the group. */
    bool applyResponses = false;
};
