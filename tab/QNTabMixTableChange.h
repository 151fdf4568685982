#pragma once

#include <juce_core/juce_core.h>

/** The mix-table change read with a beat: channel settings and a tempo change.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabMixTableChange
{
    /** One changed setting. A negative value marks an item without change. */
    struct Item
    {
        /** New value. */
        int value = 0;
        /** Transition length in beats. */
        int duration = 0;
        /** The change applies to all tracks. */
        bool allTracks = false;
    };

    /** Volume change. */
    Item volume;
    /** Balance change. */
    Item balance;
    /** Chorus change. */
    Item chorus;
    /** Reverb change. */
    Item reverb;
    /** Phaser change. */
    Item phaser;
    /** Tremolo change. */
    Item tremolo;
    /** Instrument (program) change; it has no duration. */
    Item instrument;
    /** Tempo text. */
    juce::String tempoName;
    /** New tempo; negative when the tempo does not change. */
    int tempo = 0;
    /** Tempo transition length. */
    int tempoDuration = 0;
    /** The all-tracks byte was read (version 4 and 5). */
    bool hasAllTracksFlags = false;
    /** The tempo is hidden; false once a tempo change was read, unless a 5.10 file hides it. */
    bool hideTempo = true;
};
