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

    /** Reads the whole body into song; throws QNTabLoadError on failure. */
    void readSong (QNTabByteReader& in, QNTabSong& song) override;

protected:
    void readInfo (QNTabByteReader& in, QNTabSong& song) override;
    QNTabMeasureHeader readMeasureHeader (QNTabByteReader& in, QNTabSong& song, int index, QNTabTimeSignature& running) override;
    void readTracks (QNTabByteReader& in, QNTabSong& song, int count, const std::vector<QNTabMidiChannel>& channels) override;
    void readMeasure (QNTabByteReader& in, QNTabMeasure& measure, QNTabTrack& track) override;
    void readBeatStatus (QNTabByteReader& in, QNTabVoice& voice) override;
    void readBeatEnd (QNTabByteReader& in) override;
    void readChord (QNTabByteReader& in, int stringCount, QNTabBeat& beat) override;
    void readMixTableChange (QNTabByteReader& in, QNTabMixTableChange& mix, QNTabMeasure& measure) override;
    void readNote (QNTabByteReader& in, const QNTabString& string, QNTabTrack& track,
                   const QNTabNoteEffect& noteTemplate, QNTabNote& note) override;
    void readGrace (QNTabByteReader& in, QNTabNoteEffect& effect) override;
    void readArtificialHarmonic (QNTabByteReader& in, QNTabNote& note) override;

    /** Page size, margins, score size, header and footer flags and templates. */
    virtual void readPageSetup (QNTabByteReader& in, QNTabSong& song);

    /** Turns a harmonic's note-based data of 100 or more into a fret distance of 5, 7 or 12. */
    static void fixHarmonic (QNTabNote& note);

    /** True for the 5.00 layout. */
    const bool is500;
};
