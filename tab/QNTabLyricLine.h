#pragma once

#include <juce_core/juce_core.h>

/** One lyric line of a song and the measure it starts at.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabLyricLine
{
    /** The measure the line starts at. */
    int startMeasure = 0;
    /** The lyric text (no leading length character). */
    juce::String text;
};
