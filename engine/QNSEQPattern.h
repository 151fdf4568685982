#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** One note of a strum pattern: a strum-mode key held from its begin step to
    its end step (both counted from 0, the end step inclusive). */
struct QNSEQNote
{
    /** MIDI key number of the strum-mode action. */
    int32_t note = 0;
    /** 1..127 as the grid keeps it. */
    int32_t velocity = 0;
    /** First step. */
    int32_t begin = 0;
    /** Last step (inclusive). */
    int32_t end = 0;

    bool operator== (const QNSEQNote& other) const noexcept
    {
        return note == other.note && velocity == other.velocity && begin == other.begin && end == other.end;
    }
};

/** A one-bar strum pattern: its file description, its grid settings and its
    notes in the order they were added.
    Plain value type. The eight slots of the parameter table belong to the
    message thread; the audio thread only ever sees private copies handed over
    by the sequencer. */
class QNSEQPattern
{
public:
    /** Folder of the pattern file. */
    juce::String path;
    /** Pattern name (also the name of its file and of the exported MIDI file). */
    juce::String name;
    /** A pattern file has been read into the slot. */
    bool loaded = false;
    /** The slot equals its file. */
    bool saved = false;
    /** "Author" in the file. */
    juce::String author;
    /** Index into CATEGORIES. */
    int32_t category = 0;
    /** Index into TIME_SIGNATURES. */
    int32_t timeSignature = 2;
    /** Index into QUANTIZES. */
    int32_t quantize = 2;
    /** Beats per minute ("BPM" in the file). */
    int32_t bpm = 120;
    /** The notes, in the order they were added. */
    std::vector<QNSEQNote> notes;

    /** Lowest and highest tempo a pattern may carry. */
    static constexpr int minBpm = 1, maxBpm = 999;
    /** Most notes a pattern may hold (a full grid has far fewer). */
    static constexpr int maxNotes = 1024;
    /** Steps of a note lie in -1..maxStep (-1 is what a note without Begin or End reads as). */
    static constexpr int maxStep = 255;

    /** Why the grid settings or notes cannot be played safely, or an empty text when they can:
        time signature 0..10, quantize 0..6, tempo minBpm..maxBpm, at most maxNotes notes with
        keys and velocities 0..127 and steps -1..maxStep. */
    juce::String validate() const;
};
