#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** The description of a chord bank file: where it is, what it is called and
    what its header says. Plain value type of the message thread. */
struct QNChordFile
{
    /** Folder of the file. */
    juce::String path;
    /** File name without the ".chords" extension. */
    juce::String name;
    /** "Author" in the file. */
    juce::String author;
    /** Index into CATEGORIES. */
    int32_t category = 0;
    /** Index into NOTE_NAMES. */
    int32_t key = 0;
    /** True while the bank equals its file. */
    bool saved = false;
};
