#pragma once

#include "QNGP3Reader.h"

/** Reads Zuvaza Pro 4 files: the version 3 layout with lyrics, the octave,
    longer chords, two-byte beat and note effects, tremolo-bar curves,
    all-tracks flags, slides, harmonics, trills and tremolo picking.

    Threading: one reader per load, on the loading thread. */
class QNGP4Reader : public QNGP3Reader
{
public:
    /** A reader for the given version text. */
    explicit QNGP4Reader (juce::String versionText);

protected:
    void readSongAttributes (QNTabByteReader& in, QNTabSong& song) override;
    void readLongChord (QNTabByteReader& in, QNTabChord& chord) override;
    void readBeatEffects (QNTabByteReader& in, QNTabBeat& beat, HarmonicPreset& preset) override;
    void readTremoloBar (QNTabByteReader& in, QNTabBeatEffect& effect) override;
    void readMixTableEnd (QNTabByteReader& in, QNTabMixTableChange& mix) override;
    int readNoteEffectFlags2 (QNTabByteReader& in) override;
    void readNoteEffects2 (QNTabByteReader& in, QNTabNote& note, int flags2) override;
    void applyNoteEffectFlags (QNTabNoteEffect& effect, int flags1, int flags2) override;

    /** The lyrics track and five lyric lines. */
    virtual void readLyrics (QNTabByteReader& in, QNTabSong& song);
    /** The speed of tremolo picking. */
    virtual void readTremoloPicking (QNTabByteReader& in, QNTabNoteEffect& effect);
    /** A harmonic of a note. */
    virtual void readArtificialHarmonic (QNTabByteReader& in, QNTabNote& note);
    /** A trill: the other fret and its speed. */
    virtual void readTrill (QNTabByteReader& in, QNTabNoteEffect& effect);

    /** The slide type for the file's slide byte. */
    int toSlideType (int value) const;
};
