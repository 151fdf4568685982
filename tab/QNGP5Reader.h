#pragma once

#include "QNGP4Reader.h"

/** Reads Zuvaza Pro 5 files in the 5.00 and the 5.10 layout: page setup,
    nine song texts, two voices per measure, rests, version 5 chords,
    mix tables, notes, grace notes and harmonics.

    The version text chooses the layout: "FICHIER ZUVAZA PRO v5.00" selects
    5.00, every other text 5.10.

    Threading: one reader per load, on the loading thread. */
class QNGP5Reader : public QNGP4Reader
{
public:
    /** A reader for the given version text. */
    explicit QNGP5Reader (juce::String versionText);

protected:
    void readSongAttributes (QNTabByteReader& in, QNTabSong& song) override;
    void readAfterMidiChannels (QNTabByteReader& in) override;
    size_t minTrackMeasureBytes() const override;
    bool hasMusicText() const override;
    void readMeasureHeaderStart (QNTabByteReader& in, int index) override;
    int readRepeatClose (QNTabByteReader& in) override;
    void readEndingsAndMarker (QNTabByteReader& in, QNTabSong& song, QNTabMeasureHeader& header, int flags) override;
    void readMeasureHeaderEnd (QNTabByteReader& in, QNTabMeasureHeader& header, int flags) override;
    void readTrackFlags (QNTabByteReader& in, QNTabTrack& track, int index) override;
    void readTrackEnd (QNTabByteReader& in, QNTabTrack& track) override;
    void readTracksEnd (QNTabByteReader& in) override;
    int getVoiceCount() const override;
    void readMeasureEnd (QNTabByteReader& in) override;
    void readBeatStatus (QNTabByteReader& in, QNTabVoice& voice) override;
    void readBeatEnd (QNTabByteReader& in) override;
    void readChord (QNTabByteReader& in, int stringCount, QNTabBeat& beat) override;
    void readMixTableGap (QNTabByteReader& in) override;
    void readMixTableTempoName (QNTabByteReader& in, QNTabMixTableChange& mix) override;
    void readMixTableHideTempo (QNTabByteReader& in, QNTabMixTableChange& mix) override;
    void readMixTableEnd (QNTabByteReader& in, QNTabMixTableChange& mix) override;
    void applyNoteFlags (QNTabNote& note, int flags) override;
    void readNoteDuration (QNTabByteReader& in, QNTabNote& note, int flags) override;
    void readNoteTail (QNTabByteReader& in, QNTabNote& note, int flags) override;
    void readNoteEffects (QNTabByteReader& in, QNTabNote& note) override;
    void readGrace (QNTabByteReader& in, QNTabNoteEffect& effect) override;
    void readArtificialHarmonic (QNTabByteReader& in, QNTabNote& note) override;

    /** Page size, margins, score size, header and footer flags and templates. */
    virtual void readPageSetup (QNTabByteReader& in, QNTabSong& song);

    /** Turns a harmonic's note-based data of 100 or more into a fret distance of 5, 7 or 12. */
    static void fixHarmonic (QNTabNote& note);

    /** True for the 5.00 layout. */
    const bool is500;
};
