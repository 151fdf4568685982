#pragma once

#include "QNTabMeasure.h"
#include "QNTabMidiChannel.h"
#include "QNTabString.h"

#include <juce_core/juce_core.h>
#include <vector>

/** One track of a song: its strings, MIDI channel and measures.

    Threading: a plain value; safe to read from any thread once built. */
struct QNTabTrack
{
    /** Number of frets. */
    int fretCount = 0;
    /** Track number, from 1 (GPX: the document's track id). */
    int number = 0;
    /** Capo fret. */
    int capo = 0;
    /** Drum track. */
    bool percussion = false;
    /** Twelve-string track. */
    bool twelveString = false;
    /** Banjo track. */
    bool banjo = false;
    /** GPX track whose instrument reference ends in "-gs"; never played. */
    bool gsInstrument = false;
    /** Track name (with its leading character). */
    juce::String name;
    /** One measure per measure header, same order. */
    std::vector<QNTabMeasure> measures;
    /** The strings, highest first. */
    std::vector<QNTabString> strings;
    /** MIDI port. */
    int port = 0;
    /** MIDI channel settings. */
    QNTabMidiChannel channel;
    /** Track colour as 0xFFRRGGBB. */
    int color = (int) 0xffff0000u;
    /** Total drawing width in pixels. */
    int width = 0;

    /** True when the tab player can play this track: no drum, twelve-string
        or "-gs" track, exactly six strings and at least one measure with a
        beat (a track of empty measures has nothing to play). */
    bool isPlayable() const noexcept
    {
        if (percussion || twelveString || gsInstrument || strings.size() != 6)
            return false;
        for (const auto& m : measures)
            if (! m.beats.empty())
                return true;
        return false;
    }
};
