#pragma once

#include "QNTabSong.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <vector>

/** Renders one track of a tab song as MIDI events, 480 ticks to the quarter
    note, once through in score order (repeats are not expanded): the notes
    with their articulation key switches, string keys or per-string channels,
    the sustain pedal around brush strokes, modulation for vibrato and pitch
    bend for bends and the tremolo bar.

    Each beat's timing jitter ("T-Swing") is drawn afresh and never carried
    into later beats; pitch bends are limited to the 14-bit range and notes
    that would lie above 127 are left out.

    Threading: any thread; reads the song only. */
class QNTabMidiExport
{
public:
    /** What an export reads besides the song. */
    struct Settings
    {
        /** One channel per string; otherwise channel 1 with string keys. */
        bool byChannel = false;
        /** Zero-based channel of each string, string 1 first. */
        std::array<int, 6> channels { 0, 1, 2, 3, 4, 5 };
        /** Tab velocity proportion in percent, humanisation range, timing jitter in ticks. */
        float velocityProportion = 100.0f, velocityHumanise = 0.0f, swing = 0.0f;
        /** A draw of the shared random generator. */
        std::function<uint64_t()> random;
    };

    /** Events of the track, in time order (events at the same time keep the
        order in which they were made). Empty when the track has no beat. */
    static juce::MidiMessageSequence render (const QNTabSong& song, int trackIndex, const Settings& settings);

    /** Ticks per quarter note of the result. */
    static constexpr int ticksPerQuarter = 480;
};
