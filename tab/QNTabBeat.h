#pragma once

#include "QNTabBeatEffect.h"
#include "QNTabDuration.h"
#include "QNTabMixTableChange.h"
#include "QNTabVoice.h"

#include <juce_core/juce_core.h>
#include <array>

/** One beat of a measure: two voices, the beat effects, the mix-table change,
    drawing data and a summary of its notes' effects.

    Copying or assigning a beat copies its voices, notes and curves.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabBeat
{
    /** A beat with two empty voices, index 0 and 1. */
    QNTabBeat();

    /** Mix-table change read with this beat. */
    QNTabMixTableChange mixTableChange;
    /** Beat text (with its leading character). */
    juce::String text;
    /** Start tick. */
    int start = 960;
    /** Beat effects. */
    QNTabBeatEffect effect;
    /** The beam from the previous beat ends here. */
    bool beamedFromPrevious = false;
    /** A beam leaves this beat towards the next. */
    bool beamedToNext = false;
    /** 1 first, 2 second beat of a pair played with triplet feel. */
    int tripletFeelRole = 0;
    /** Drawing position in pixels. */
    int x = 0;
    /** Index in the measure's beams of the beam this beat belongs to; -1 none. */
    int beamIndex = -1;
    /** 1 when a note of the beat is tied. */
    int notesTied = 0;
    /** A note is palm muted. */
    bool notesPalmMute = false;
    /** A note is a harmonic. */
    bool notesHarmonic = false;
    /** Harmonic type of the last such note. */
    int notesHarmonicType = 0;
    /** A note is staccato. */
    bool notesStaccato = false;
    /** A note has vibrato. */
    bool notesVibrato = false;
    /** A note is tremolo picked. */
    bool notesTremoloPicking = false;
    /** Tremolo-picking speed of the last such note. */
    QNTabDuration notesTremoloPickingDuration;
    /** A note slides. */
    bool notesSlide = false;
    /** Slide type of the last such note. */
    int notesSlideType = 6;
    /** A note is hammered on or pulled off. */
    bool notesHammer = false;
    /** A note is bent. */
    bool notesBend = false;
    /** A note is a ghost note. */
    bool notesGhost = false;
    /** A note is dead (muted). */
    bool notesDead = false;
    /** Velocity of the last dead note. */
    int notesDeadVelocity = 0;
    /** A note has a trill. */
    bool notesTrill = false;
    /** A note is accentuated or heavily accentuated. */
    bool notesAccent = false;
    /** Voice 0 and voice 1 (held in place: a beat always has exactly two). */
    std::array<QNTabVoice, 2> voices;
    /** Beat identifier of a GPX score; -1 otherwise. */
    int sourceId = -1;
    /** Velocity from the beat's dynamic mark in a GPX score; 0 without one. */
    int dynamicVelocity = 0;
    /** The GPX beat is a grace beat, folded into the next beat. */
    bool graceBeat = false;

    /** The duration of voice 0, which sets the beat's length and drawing. */
    const QNTabDuration& getDuration() const noexcept { return voices[0].duration; }

    /** True when voice 0 has at least one note. */
    bool hasNotes() const noexcept { return ! voices[0].notes.empty(); }
};
