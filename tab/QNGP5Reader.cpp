#include "QNGP5Reader.h"

#include "QNTabLayout.h"

#include <algorithm>

QNGP5Reader::QNGP5Reader (juce::String versionText)
    : QNGP4Reader (std::move (versionText)),
      is500 (version == "FICHIER ZUVAZA PRO v5.00")
{
}

void QNGP5Reader::readSong (QNTabByteReader& in, QNTabSong& song)
{
    readInfo (in, song);
    readLyrics (in, song);
    readPageSetup (in, song);
    song.tempoName = in.readIntSizeText();
    song.tempo = in.readInt();

    if (! is500)
        song.hideTempo = in.readByte() > 0;

    song.key = in.readByte();
    song.octave = in.readInt();

    std::vector<QNTabMidiChannel> channels;
    readMidiChannels (in, channels);
    in.skip (42);

    const int measureCount = in.readInt();
    const int trackCount = in.readInt();
    in.requireCount (measureCount, 1);
    in.requireCount (trackCount, minTrackBytes);
    in.requireCount ((int64_t) measureCount * trackCount, 9);

    readMeasureHeaders (in, song, measureCount);
    readTracks (in, song, trackCount, channels);
    readMeasures (in, song);
}

void QNGP5Reader::readInfo (QNTabByteReader& in, QNTabSong& song)
{
    song.title = in.readIntSizeText();
    song.subtitle = in.readIntSizeText();
    song.artist = in.readIntSizeText();
    song.album = in.readIntSizeText();
    song.words = in.readIntSizeText();
    song.music = in.readIntSizeText();
    song.copyright = in.readIntSizeText();
    song.tabAuthor = in.readIntSizeText();
    song.instructions = in.readIntSizeText();

    const int notices = in.readInt();
    in.requireCount (std::max (0, notices), 4);

    for (int i = 0; i < notices; ++i)
        in.readIntSizeText();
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

QNTabMeasureHeader QNGP5Reader::readMeasureHeader (QNTabByteReader& in, QNTabSong& song, int index, QNTabTimeSignature& running)
{
    QNTabMeasureHeader header;
    header.number = index + 1;
    header.start = 0;
    header.tempo = song.tempo;
    header.tripletFeel = 0;

    if (index > 0)
        in.skip (1);

    const int flags = in.readUnsignedByte();

    if (flags & 0x01)
        running.numerator = in.readByte();
    if (flags & 0x02)
        running.denominator.value = in.readByte();
    if (flags & 0x04)
        header.repeatOpen = true;

    header.timeSignature = running;

    if (flags & 0x08)
        header.repeatClose = in.readByte() - 1;
    if (flags & 0x20)
        readMarker (in, header);
    if (flags & 0x10)
        header.alternateEndings = in.readUnsignedByte();

    if (flags & 0x40)
    {
        const int key = in.readByte();
        header.keySignature = key >= 0 ? key : 7 - key;
        header.keyType = in.readByte();
    }
    else if (header.number > 1 && ! song.measureHeaders.empty())
    {
        header.keySignature = song.measureHeaders.back().keySignature;
        header.keyType = song.measureHeaders.back().keyType;
    }

    if (flags & 0x80)
        header.doubleBar = true;
    if (flags & 0x01)
        in.skip (4);
    if ((flags & 0x10) == 0)
        in.skip (1);

    const int feel = in.readByte();
    header.tripletFeel = (feel == 1 || feel == 2) ? feel : 0;
    return header;
}

void QNGP5Reader::readTracks (QNTabByteReader& in, QNTabSong& song, int count, const std::vector<QNTabMidiChannel>& channels)
{
    song.tracks.reserve ((size_t) std::max (0, count));

    for (int i = 0; i < count; ++i)
    {
        QNTabTrack track;
        const int flags = in.readUnsignedByte();
        track.percussion = (flags & 0x01) != 0;
        track.twelveString = (flags & 0x02) != 0;
        track.banjo = (flags & 0x04) != 0;
        track.number = i + 1;

        if (i == 0 || is500)
            in.skip (1);

        track.name = in.readFixedText (41);

        const int stringCount = in.readInt();

        for (int k = 0; k < 7; ++k)
        {
            const int tuning = in.readInt();

            if (k < stringCount)
                track.strings.push_back ({ k + 1, tuning });
        }

        track.port = in.readInt();
        readChannel (in, track, channels);
        track.fretCount = in.readInt();
        track.capo = in.readInt();
        track.color = readColor (in);
        in.skip (is500 ? 44 : 49);

        if (! is500)
        {
            in.readIntSizeText();
            in.readIntSizeText();
        }

        song.tracks.push_back (std::move (track));
    }

    in.skip (is500 ? 2 : 1);
}

void QNGP5Reader::readMeasure (QNTabByteReader& in, QNTabMeasure& measure, QNTabTrack& track)
{
    readVoiceBeats (in, measure, track, 0, true);
    readVoiceBeats (in, measure, track, 1, false);
    track.width = QNTabLayout::endMeasure (measure, track.width);
    beamMeasure (measure);
    in.skip (1);
}

void QNGP5Reader::readBeatStatus (QNTabByteReader& in, QNTabVoice& voice)
{
    voice.notRest = (in.readUnsignedByte() & 0x02) == 0;
}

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

    for (int k = 0; k < 7; ++k)
    {
        const int fret = in.readInt();

        if (k < stringCount)
            chord.frets[(size_t) k] = fret;
    }

    in.skip (32);

    if (chord.hasPlayedString())
        beat.effect.chord = std::move (chord);
}

void QNGP5Reader::readMixTableChange (QNTabByteReader& in, QNTabMixTableChange& mix, QNTabMeasure& measure)
{
    mix.instrument.value = in.readByte();
    in.skip (16);

    QNTabMixTableChange::Item* items[] = { &mix.volume, &mix.balance, &mix.chorus, &mix.reverb, &mix.phaser, &mix.tremolo };

    for (auto* item : items)
        item->value = in.readByte();

    mix.tempoName = in.readIntSizeText();
    mix.tempo = in.readInt();

    for (auto* item : items)
        if (item->value >= 0)
            item->duration = in.readByte();

    if (mix.tempo >= 0)
    {
        mix.tempoDuration = in.readByte();
        measure.header.tempo = mix.tempo;
        mix.hideTempo = is500 ? false : in.readByte() > 0;
    }

    const int flags = in.readUnsignedByte();

    for (size_t i = 0; i < 6; ++i)
        items[i]->allTracks = (flags & (1 << i)) != 0;

    mix.hasAllTracksFlags = true;
    in.skip (1);

    if (! is500)
    {
        in.readIntSizeText();
        in.readIntSizeText();
    }
}

void QNGP5Reader::readNote (QNTabByteReader& in, const QNTabString& string, QNTabTrack& track,
                            const QNTabNoteEffect& noteTemplate, QNTabNote& note)
{
    const int flags = in.readUnsignedByte();
    note.string = string.number;
    note.effect = noteTemplate;
    note.effect.accentuated = (flags & 0x40) != 0;
    note.effect.ghostNote = (flags & 0x04) != 0;
    note.effect.heavyAccentuated = (flags & 0x02) != 0;

    if (flags & 0x20)
    {
        const int type = in.readUnsignedByte();
        note.tie = type == 2;
        note.effect.deadNote = type == 3;
    }

    if (flags & 0x10)
        note.velocity = toVelocity (in.readByte());

    if (flags & 0x20)
        readFret (in, track, note);

    if (flags & 0x80)
    {
        note.effect.leftHandFinger = in.readByte();
        note.effect.rightHandFinger = in.readByte();
        note.effect.fingering = true;
    }

    if (flags & 0x01)
        in.skip (12);

    in.skip (1);

    if (flags & 0x08)
    {
        readNoteEffects (in, note);

        if (note.effect.harmonic)
            fixHarmonic (note);
    }
}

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
    effect.harmonicData = 0;

    switch (in.readByte())
    {
        case 2:
        {
            const int noteValue = in.readByte();
            const int accidental = in.readByte();
            const int octave = in.readByte();
            effect.harmonicType = 1;
            effect.harmonicData = noteValue + accidental + 100 * octave;
            break;
        }
        case 3:  in.skip (1); effect.harmonicType = 2; break;
        case 4:  effect.harmonicType = 3; break;
        case 5:  effect.harmonicType = 4; break;
        default: effect.harmonicType = 0; break;
    }
}
