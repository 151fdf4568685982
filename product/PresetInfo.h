#pragma once

#include <juce_core/juce_core.h>

/** The record of one preset file: where it is, what its root element says
    about it, and whether it can be loaded. Copied by value: the browsers keep
    lists of copies.

    A file the scan could not read as a preset (its root start tag does not
    parse, it is too large for its kind, it is not a regular file) or that its
    kind's loader refused is kept as a damaged record: listed, greyed by the
    views with the reason as its tooltip, never loaded and passed over by
    previous and next.

    Threading: plain data. */
struct PresetInfo
{
    /** File name without its extension. */
    juce::String name;
    /** Full path of the file. */
    juce::String path;
    /** Root attributes "Author" and "Category". */
    juce::String author, category;
    /** "Key" (riffs, chord banks). */
    juce::String key;
    /** "Quantize" and "Time-Signature" (riffs, strum patterns). */
    juce::String quantize, timeSignature;
    /** "Type" (riffs, global presets). */
    juce::String type;
    /** "Chord" (riffs). */
    juce::String chord;
    /** "Dist" and "Lib" (global presets). */
    juce::String dist, lib;
    /** "Measures" (riffs). */
    int measures = 0;
    /** "Tempo" (riffs) or "BPM" (strum patterns). */
    int tempo = 0;
    /** Modification time, milliseconds since 1970 (UTC); 0 when unknown. */
    juce::int64 modified = 0;
    /** The modification time as the browsers show and search it
        ("%m/%d/%Y %H:%M", local time), formatted once when the file is read. */
    juce::String modifiedText;
    /** Root attribute "Rating": a whole number, never below 0. */
    float rating = 0.0f;
    /** True when the file's root element was read: the preset can be offered
        for loading. */
    bool usable = false;
    /** Why the file is not usable (empty while it is, or before it was read). */
    juce::String damage;

    /** True for a record the scan read but could not use, or that a load refused. */
    bool isDamaged() const noexcept { return ! usable && damage.isNotEmpty(); }

    /** The folder of path: the text before its last "/". */
    juce::String folder() const { return path.upToLastOccurrenceOf ("/", false, false); }
};
