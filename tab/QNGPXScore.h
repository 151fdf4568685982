#pragma once

#include "QNTabSong.h"

#include <juce_core/juce_core.h>

#include <cstdint>

/** Reads the score document of a version 6 tab file (its XML, already
    decompressed and parsed) into a song: the rhythm, note, beat, voice and
    bar tables joined into tracks and measures, then laid out.

    Joining the tables copies notes into beats, beats into voices and voices
    into measures; the work budget caps those copies (see
    QNGPXReader::parseScore). A score over budget, or one whose tables cannot
    be joined, leaves the song without tracks.

    Stateless; any thread. */
class QNGPXScore
{
public:
    /** Fills song from the document's root element. */
    static void parse (const juce::XmlElement& root, QNTabSong& song, int64_t workBudget);
};
