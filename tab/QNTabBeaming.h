#pragma once

#include "QNTabMeasure.h"

/** Groups the beats of a read measure as the tab view draws them: tuplet
    groups, beam links between beats shorter than a half note, and the
    triplet-feel roles.

    Stateless; any thread. */
class QNTabBeaming
{
public:
    /** Computes the measure's tuplet groups, beam links and triplet-feel roles. */
    static void beamMeasure (QNTabMeasure& measure);

    /** Links beats between indices first and last (inclusive) into beam chains. */
    static void beamBeats (QNTabMeasure& measure, int first, int last);

    /** Beams runs of beats that fill one quantum of the given length in ticks. */
    static void beamByQuantize (QNTabMeasure& measure, int quantum);
};
