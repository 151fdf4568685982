#pragma once

#include "QNTabBeam.h"
#include "QNTabBeat.h"
#include "QNTabMeasureHeader.h"

#include <vector>

/** One measure of one track: its beats, beams, tuplet groups and a copy of
    the measure header.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabMeasure
{
    /** The beats, in the order their start ticks were first met. */
    std::vector<QNTabBeat> beats;
    /** Beam links. */
    std::vector<QNTabBeam> beams;
    /** Runs of beats that share one tuplet. */
    std::vector<QNTabBeam> tupletGroups;
    /** A copy of the measure header; a tempo change inside the measure rewrites its tempo. */
    QNTabMeasureHeader header;
    /** Drawing position of the measure start in pixels. */
    int x = 0;
    /** Identifier of the voice of the GPX bar; -1 otherwise. */
    int sourceId = -1;
};
