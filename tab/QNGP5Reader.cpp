/*
 * Reads the version 5 layout by overriding the hooks where it differs from version 4, and inherits
 * the rest, such as lyrics, beat effects and trills. The flag is500, set at construction,
 * separates 5.00 from the other version 5 files, whose records differ in length; a wrong branch
 * shifts every later read. Harmonics take two steps: readArtificialHarmonic stores a packed pitch,
 * and fixHarmonic reduces it to 5, 7 or 12 once the note's effects have been read.
 */
#include "QNGP5Reader.h"

#include <algorithm>

// The comparison uses the base's version member, which is initialised first; versionText has
// already been moved from by then.
QNGP5Reader::QNGP5Reader (juce::String versionText)
    : QNGP4Reader (std::move (versionText)),
      is500 (version == "FICHIER ZUVAZA PRO v5.00")
{
}

void QNGP5Reader::readSongAttributes (QNTabByteReader& in, QNTabSong& song)
{
    readInfo (in, song);
    readLyrics (in, song);
    readPageSetup (in, song);
    song.tempoName = in.readIntSizeText();
    song.tempo = in.readInt();

    if (! is500)
        song.hideTempo = in.readByte() > 0;

    // The widths are swapped against version 4: here the key is one byte and the octave an int. No
    // song-wide triplet feel is read because each measure header brings its own.
    song.key = in.readByte();
    song.octave = in.readInt();
}

void QNGP5Reader::readAfterMidiChannels (QNTabByteReader& in)
{
    in.skip (42);
}

// This must stay a lower bound: counting the trailing byte could reject a file that ends where
// readMeasureEnd allows it.
size_t QNGP5Reader::minTrackMeasureBytes() const
{
    return 8; // two beat counts; the byte behind the song's last measure may be missing
}

bool QNGP5Reader::hasMusicText() const
{
    return true;
}

void QNGP5Reader::readPageSetup (QNTabByteReader& in, QNTabSong& song)
{
    if (! is500)
        in.skip (19);

    song.pageWidth = in.readInt();
    song.pageHeight = in.readInt();
    song.marginLeft = in.readInt();
    song.marginRight = in.readInt();
    song.marginTop = in.readInt();
    song.marginBottom = in.readInt();
    song.scoreSizeProportion = (float) in.readInt() / 100.0f;
    song.headerFooterFlags = in.readUnsignedByte();

    if (in.readByte() & 0x01)
        song.headerFooterFlags |= 0x100;

    song.titleTemplate = in.readIntSizeText();
    song.subtitleTemplate = in.readIntSizeText();
    song.artistTemplate = in.readIntSizeText();
    song.albumTemplate = in.readIntSizeText();
    song.wordsTemplate = in.readIntSizeText();
    song.musicTemplate = in.readIntSizeText();
    song.wordsAndMusicTemplate = in.readIntSizeText();
    const auto firstCopyrightLine = in.readIntSizeText();
    song.copyrightTemplate = firstCopyrightLine + "\n" + in.readIntSizeText();
    song.pageNumberTemplate = in.readIntSizeText();
}

void QNGP5Reader::readMeasureHeaderStart (QNTabByteReader& in, int index)
{
    if (index > 0)
        in.skip (1);
}

int QNGP5Reader::readRepeatClose (QNTabByteReader& in)
{
    return in.readByte() - 1;
}

void QNGP5Reader::readEndingsAndMarker (QNTabByteReader& in, QNTabSong&, QNTabMeasureHeader& header, int flags)
{
    if (flags & 0x20)
        readMarker (in, header);
    if (flags & 0x10)
        header.alternateEndings = in.readUnsignedByte(); // already a bit mask
}

void QNGP5Reader::readMeasureHeaderEnd (QNTabByteReader& in, QNTabMeasureHeader& header, int flags)
{
    // The beaming of a new time signature follows whenever either half of it is given.
    if (flags & 0x03)
        in.skip (4);
    // This filler byte stands in for the alternate-endings byte, so a header holds one or the
    // other.
    if ((flags & 0x10) == 0)
        in.skip (1);

    const int feel = in.readByte();
    header.tripletFeel = (feel == 1 || feel == 2) ? feel : 0;
}

// Version 5.00 has that byte before each track, the other version 5 files only before the first.
void QNGP5Reader::readTrackFlags (QNTabByteReader& in, QNTabTrack& track, int index)
{
    // The ignored byte stands in front of the flags.
    if (index == 0 || is500)
        in.skip (1);

    QNGP4Reader::readTrackFlags (in, track, index);
}

void QNGP5Reader::readTrackEnd (QNTabByteReader& in, QNTabTrack&)
{
    in.skip (is500 ? 44 : 49);

    if (! is500)
    {
        in.readIntSizeText();
        in.readIntSizeText();
    }
}

void QNGP5Reader::readTracksEnd (QNTabByteReader& in)
{
    in.skip (is500 ? 2 : 1);
}

int QNGP5Reader::getVoiceCount() const
{
    return 2;
}

void QNGP5Reader::readMeasureEnd (QNTabByteReader& in)
{
    // Files end right behind the last measure, without this byte.
    if (! in.isExhausted())
        in.skip (1);
}

void QNGP5Reader::readBeatStatus (QNTabByteReader& in, QNTabVoice& voice)
{
    voice.notRest = (in.readUnsignedByte() & 0x02) == 0;
}

// The first byte is ignored; bit 0x08 of the second announces one more.
void QNGP5Reader::readBeatEnd (QNTabByteReader& in)
{
    in.readByte();

    if (in.readByte() & 0x08)
        in.skip (1);
}

void QNGP5Reader::readChord (QNTabByteReader& in, int stringCount, QNTabBeat& beat)
{
    QNTabChord chord (stringCount);
    in.skip (17);
    chord.name = in.readFixedText (22);
    in.skip (4);
    chord.firstFret = in.readInt();
    readChordFrets (in, chord, 7);
    in.skip (32);

    if (chord.hasPlayedString())
        beat.effect.chord = std::move (chord);
}

void QNGP5Reader::readMixTableGap (QNTabByteReader& in)
{
    in.skip (16);
}

void QNGP5Reader::readMixTableTempoName (QNTabByteReader& in, QNTabMixTableChange& mix)
{
    mix.tempoName = in.readIntSizeText();
}

void QNGP5Reader::readMixTableHideTempo (QNTabByteReader& in, QNTabMixTableChange& mix)
{
    mix.hideTempo = is500 ? false : in.readByte() > 0;
}

void QNGP5Reader::readMixTableEnd (QNTabByteReader& in, QNTabMixTableChange& mix)
{
    QNGP4Reader::readMixTableEnd (in, mix);
    in.skip (1);

    if (! is500)
    {
        in.readIntSizeText();
        in.readIntSizeText();
    }
}

void QNGP5Reader::applyNoteFlags (QNTabNote& note, int flags)
{
    note.effect.heavyAccentuated = (flags & 0x02) != 0;
}

// Version 5 notes have no duration bytes at this point, so the base's read must be suppressed;
// flag bit 0 announces eight bytes in readNoteTail instead.
void QNGP5Reader::readNoteDuration (QNTabByteReader&, QNTabNote&, int)
{
}

void QNGP5Reader::readNoteTail (QNTabByteReader& in, QNTabNote&, int flags)
{
    if (flags & 0x01)
        in.skip (8); // a double, not kept

    in.skip (1);
}

void QNGP5Reader::readNoteEffects (QNTabByteReader& in, QNTabNote& note)
{
    QNGP4Reader::readNoteEffects (in, note);

    if (note.effect.harmonic)
        fixHarmonic (note);
}

// Data below 100 is left alone, and 200 or more becomes 5. From 100 to 199 the note's fret and
// string decide between 7 and 12: string 1, fret 5, data 104 gives e = 100, whose remainder 0
// matches seventhFor[0], so the result is 7; data 105 leaves remainder 1 and gives 12.
void QNGP5Reader::fixHarmonic (QNTabNote& note)
{
    auto& data = note.effect.harmonicData;

    if (data < 100)
        return;

    if (data >= 200)
    {
        data = 5;
        return;
    }

    static constexpr int seventhFor[] = { 0, 7, 3, 10, 5, 0 };
    const int e = data - note.fret + 1;
    const int k = note.string - 1;

    // The bounds test must come before the lookup, as the table has six entries; notes on other
    // strings get 12.
    if (k < 0 || k > 5)
        data = 12;
    else
        data = (e % 100) == seventhFor[k] ? 7 : 12;
}

void QNGP5Reader::readGrace (QNTabByteReader& in, QNTabNoteEffect& effect)
{
    effect.graceFret = in.readUnsignedByte();
    effect.graceVelocity = toVelocity (in.readUnsignedByte());
    const int transition = in.readByte();
    effect.graceDuration = in.readUnsignedByte();
    effect.graceDead = (in.readByte() & 0x01) != 0;
    effect.grace = true;

    switch (transition)
    {
        case 0:  effect.graceTransition = 3; break;
        case 1:  effect.graceTransition = 1; break;
        case 2:  effect.graceTransition = 2; break;
        case 3:  effect.graceTransition = 3; break;
        default: effect.graceTransition = 0; break;
    }
}

void QNGP5Reader::readArtificialHarmonic (QNTabByteReader& in, QNTabNote& note)
{
    auto& effect = note.effect;
    effect.harmonic = true;
    // Zero keeps the types without a pitch below 100, so fixHarmonic leaves them alone.
    effect.harmonicData = 0;

    switch (in.readByte())
    {
        case 2:
        {
            const int noteValue = in.readByte();
            const int accidental = in.readByte();
            const int octave = in.readByte();
            effect.harmonicType = 1;
            // The octave goes into the hundreds: note 7, accidental 0 and octave 1 give 107.
            effect.harmonicData = noteValue + accidental + 100 * octave;
            break;
        }
        case 3:  in.skip (1); effect.harmonicType = 2; break;
        case 4:  effect.harmonicType = 3; break;
        case 5:  effect.harmonicType = 4; break;
        default: effect.harmonicType = 0; break;
    }
}
