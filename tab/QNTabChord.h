#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/** A chord diagram attached to a beat.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabChord
{
    /** An empty chord without strings. */
    QNTabChord() = default;

    /** A chord of stringCount strings, none of them played. */
    explicit QNTabChord (int stringCount);

    /** First fret shown by the diagram. */
    int firstFret = 0;
    /** Fret per string, highest string first; -1 = not played. */
    std::vector<int> frets;
    /** Chord name (version 5 files only, with its leading length character). */
    juce::String name;

    /** True when at least one string is played (a fret of 0 or more). */
    bool hasPlayedString() const noexcept;
};
