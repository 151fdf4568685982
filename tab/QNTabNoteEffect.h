#pragma once

#include "QNTabBendPoint.h"
#include "QNTabDuration.h"

#include <vector>

/** Effects of one note: bends, harmonics, grace note, trill, slides and marks.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabNoteEffect
{
    /** The note is bent. */
    bool bend = false;
    /** Bend type as the file gives it. */
    int bendType = 0;
    /** Bend amount as the file gives it. */
    int bendValue = 0;
    /** The bend curve. */
    std::vector<QNTabBendPoint> bendPoints;
    /** The note is a harmonic. */
    bool harmonic = false;
    /** 0 natural, 1 artificial, 2 tapped, 3 pinch, 4 semi. */
    int harmonicType = 0;
    /** For artificial harmonics the fret distance of the harmonic (5, 7 or 12). */
    int harmonicData = 0;
    /** A grace note precedes the note. */
    bool grace = false;
    /** The grace note is dead. */
    bool graceDead = false;
    /** Grace duration as the file gives it. */
    int graceDuration = 1;
    /** Grace velocity (16 x dynamic - 1). */
    int graceVelocity = 95;
    /** Grace fret. */
    int graceFret = 0;
    /** Grace transition code 0 to 3. */
    int graceTransition = 0;
    /** Trill. */
    bool trill = false;
    /** The other fret of the trill. */
    int trillFret = 0;
    /** Trill speed as a note value. */
    QNTabDuration trillDuration;
    /** Tremolo picking. */
    bool tremoloPicking = false;
    /** Tremolo-picking speed as a note value. */
    QNTabDuration tremoloPickingDuration;
    /** Left-hand finger as the file gives it. */
    int leftHandFinger = 0;
    /** Right-hand finger as the file gives it. */
    int rightHandFinger = 0;
    /** The two fingers were read. */
    bool fingering = false;
    /** Note vibrato. */
    bool vibrato = false;
    /** Dead (muted) note. */
    bool deadNote = false;
    /** The note slides. */
    bool slide = false;
    /** 0 shift, 1 legato, 2 out downwards, 3 out upwards, 4 in from below, 5 in from above, 6 none. */
    int slideType = 6;
    /** Hammer-on or pull-off to the next note. */
    bool hammer = false;
    /** Ghost note. */
    bool ghostNote = false;
    /** Accentuated note. */
    bool accentuated = false;
    /** Heavily accentuated note. */
    bool heavyAccentuated = false;
    /** Palm mute. */
    bool palmMute = false;
    /** Staccato. */
    bool staccato = false;
    /** Let ring. */
    bool letRing = false;
};
