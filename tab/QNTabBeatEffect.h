#pragma once

#include "QNTabBendPoint.h"
#include "QNTabChord.h"

#include <vector>

/** Effects that apply to a whole beat: strokes, chord, tremolo bar, slapping.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabBeatEffect
{
    /** Brush stroke: 0 none, 1 up, 2 down. */
    int strokeDirection = 0;
    /** Note value of the stroke's spread. */
    int strokeValue = 0;
    /** Rasgueado. */
    bool rasgueado = false;
    /** Pick stroke direction as the file gives it. */
    int pickStroke = 0;
    /** pickStroke was read. */
    bool hasPickStroke = false;
    /** Chord diagram of the beat. */
    QNTabChord chord;
    /** Fade in. */
    bool fadeIn = false;
    /** Beat vibrato. */
    bool vibrato = false;
    /** The beat has a tremolo-bar (whammy) curve. */
    bool tremoloBar = false;
    /** Tremolo-bar type as the file gives it. */
    int tremoloBarType = 6;
    /** Tremolo-bar amount as the file gives it. */
    int tremoloBarValue = 0;
    /** The tremolo-bar curve. */
    std::vector<QNTabBendPoint> tremoloBarPoints;
    /** Tapping. */
    bool tapping = false;
    /** Slapping. */
    bool slapping = false;
    /** Popping. */
    bool popping = false;
};
