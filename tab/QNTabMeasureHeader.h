#pragma once

#include "QNTabTimeSignature.h"

#include <juce_core/juce_core.h>

/** What one measure holds for every track: time signature, key, repeats,
    alternate endings, marker and tempo.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabMeasureHeader
{
    /** Measure number, from 1. */
    int number = 1;
    /** A double bar ends the measure. */
    bool doubleBar = false;
    /** Key of the measure: a file value b >= 0 unchanged, a negative b stored as 7 - b. */
    int keySignature = 0;
    /** Key type byte as the file gives it. */
    int keyType = 0;
    /** Start tick of the measure. */
    int start = 960;
    /** Time signature. */
    QNTabTimeSignature timeSignature;
    /** Tempo of the measure in beats per minute. */
    int tempo = 0;
    /** Marker text (with its leading character). */
    juce::String marker;
    /** Marker colour as 0xFFRRGGBB. */
    int markerColor = 0;
    /** A repeat section starts here. */
    bool repeatOpen = false;
    /** Bit k set: the measure belongs to alternate ending k + 1. */
    int alternateEndings = 0;
    /** Repeat count at the end of this measure; 0 when it closes no repeat. */
    int repeatClose = 0;
    /** 0 none, 1 eighth notes, 2 sixteenth notes. */
    int tripletFeel = 0;
};
