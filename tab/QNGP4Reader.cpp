/*
 * Fills the base reader's hooks with the version 4 record layouts. Each hook takes its bytes from
 * one shared QNTabByteReader, so the order of the reads is the file format, and a missing or extra
 * byte shifts everything behind it. Flag bytes stand at the front of the effect records and decide
 * which fields follow. For note effects, readNoteEffectFlags2 supplies the byte that
 * readNoteEffects2 and applyNoteEffectFlags then act on.
 */
#include "QNGP4Reader.h"

#include <algorithm>
#include <climits>

QNGP4Reader::QNGP4Reader (juce::String versionText)
    : QNGP3Reader (std::move (versionText))
{
}

void QNGP4Reader::readSongAttributes (QNTabByteReader& in, QNTabSong& song)
{
    readInfo (in, song);
    song.tripletFeel = in.readByte() > 0 ? 1 : 0;
    readLyrics (in, song);
    song.tempo = in.readInt();
    song.key = in.readInt();
    song.octave = in.readByte();
}

void QNGP4Reader::readLyrics (QNTabByteReader& in, QNTabSong& song)
{
    song.lyricsTrack = in.readInt();

    // Five lines are stored whatever they hold, so an entry's index in lyrics matches its line in
    // the file even after empty lines.
    for (int i = 0; i < 5; ++i)
    {
        QNTabLyricLine line;
        line.startMeasure = in.readInt();
        line.text = in.readIntSizeText();
        song.lyrics.push_back (std::move (line));
    }
}

void QNGP4Reader::readLongChord (QNTabByteReader& in, QNTabChord& chord)
{
    in.skip (16);
    in.readFixedText (22);
    in.skip (4);
    chord.firstFret = in.readInt();
    readChordFrets (in, chord, 7);
    in.skip (32);
}

// The fields alternate between the two flag bytes, so grouping the tests by flag byte would read
// them in the wrong order. The preset stays untouched because harmonics arrive with the notes, in
// readArtificialHarmonic.
void QNGP4Reader::readBeatEffects (QNTabByteReader& in, QNTabBeat& beat, HarmonicPreset&)
{
    auto& effect = beat.effect;
    const int flags1 = in.readUnsignedByte();
    const int flags2 = in.readUnsignedByte();

    if (flags1 & 0x02)
        effect.vibrato = true;
    if (flags1 & 0x10)
        effect.fadeIn = true;

    if (flags1 & 0x20)
    {
        const int kind = in.readByte();
        effect.tapping = effect.tapping || kind == 1;
        effect.slapping = effect.slapping || kind == 2;
        effect.popping = effect.popping || kind == 3;
    }

    if (flags2 & 0x04)
        readTremoloBar (in, effect);

    if (flags1 & 0x40)
    {
        const int first = in.readByte();
        const int second = in.readByte();
        // Version 5 shares this method but stores the up stroke first, while version 4 stores the
        // down stroke first.
        const bool upFirst = isVersion5();
        const int up = upFirst ? first : second;
        const int down = upFirst ? second : first;
        applyStroke (effect, up, down);
    }

    effect.rasgueado = (flags2 & 0x01) != 0;

    if (flags2 & 0x02)
    {
        effect.pickStroke = in.readByte();
        effect.hasPickStroke = true;
    }
}

void QNGP4Reader::readTremoloBar (QNTabByteReader& in, QNTabBeatEffect& effect)
{
    const int type = in.readByte();
    const int amount = in.readInt();
    const int count = in.readInt();
    // Each point takes nine bytes (two ints and a byte), so the count is checked before it sizes
    // the reserve.
    in.requireCount (count, 9);

    std::vector<QNTabBendPoint> points;
    points.reserve ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        QNTabBendPoint point;
        // The product is formed in 64 bits because a corrupt position could overflow an int: 60
        // becomes 1200, while 200000000 would give 4000000000 and is held at INT_MAX.
        point.position = (int) std::clamp<int64_t> ((int64_t) in.readInt() * 20, INT_MIN, INT_MAX);
        point.value = in.readInt() / 25;
        point.vibrato = in.readByte() > 0;
        points.push_back (point);
    }

    if (count > 0)
    {
        effect.tremoloBar = true;
        effect.tremoloBarType = type;
        effect.tremoloBarValue = amount;
        effect.tremoloBarPoints = std::move (points);
    }
}

void QNGP4Reader::readMixTableEnd (QNTabByteReader& in, QNTabMixTableChange& mix)
{
    const int flags = in.readUnsignedByte();
    mix.volume.allTracks = (flags & 0x01) != 0;
    mix.balance.allTracks = (flags & 0x02) != 0;
    mix.chorus.allTracks = (flags & 0x04) != 0;
    mix.reverb.allTracks = (flags & 0x08) != 0;
    mix.phaser.allTracks = (flags & 0x10) != 0;
    mix.tremolo.allTracks = (flags & 0x20) != 0;
    mix.hasAllTracksFlags = true;
}

// File byte 4 depends on the exact version text: the listed version 4 texts give 3, other texts
// give 2. The negative cases work because readNoteEffects2 passes a signed byte. Unknown values
// become 6 instead of failing the load.
int QNGP4Reader::toSlideType (int value) const
{
    switch (value)
    {
        case 1: return 0;
        case 2: return 1;
        case 3: return 2;
        case 4:
        {
            const bool version4 = version == "FICHIER ZUVAZA PRO v4" || version == "FICHIER ZUVAZA PRO v4.00"
                               || version == "FICHIER ZUVAZA PRO v4.06" || version == "FICHIER ZUVAZA PRO L4.06"
                               || version == "FICHIER ZUVAZA PRO v4.0" || version == "FICHIER ZUVAZA PRO v4.00A";
            return version4 ? 3 : 2;
        }
        case 8: return 3;
        case 16: case -1: return 4;
        case 32: case -2: return 5;
        default: return 6;
    }
}

int QNGP4Reader::readNoteEffectFlags2 (QNTabByteReader& in)
{
    return in.readUnsignedByte();
}

void QNGP4Reader::readNoteEffects2 (QNTabByteReader& in, QNTabNote& note, int flags2)
{
    auto& effect = note.effect;
    if (flags2 & 0x04)
        readTremoloPicking (in, effect);

    if (flags2 & 0x08)
    {
        effect.slide = true;
        effect.slideType = toSlideType (in.readByte());
    }

    if (flags2 & 0x10)
        readArtificialHarmonic (in, note);
    if (flags2 & 0x20)
        readTrill (in, effect);
}

// The base's version is not called, because the slide has its own byte in readNoteEffects2.
// Vibrato is only switched on here, while palm mute and staccato are overwritten either way.
void QNGP4Reader::applyNoteEffectFlags (QNTabNoteEffect& effect, int, int flags2)
{
    if (flags2 & 0x40)
        effect.vibrato = true;

    effect.palmMute = (flags2 & 0x02) != 0;
    effect.staccato = (flags2 & 0x01) != 0;
}

void QNGP4Reader::readTremoloPicking (QNTabByteReader& in, QNTabNoteEffect& effect)
{
    effect.tremoloPicking = true;

    switch (in.readUnsignedByte())
    {
        case 2:  effect.tremoloPickingDuration.value = 16; break;
        case 3:  effect.tremoloPickingDuration.value = 32; break;
        default: effect.tremoloPickingDuration.value = 8; break;
    }
}

void QNGP4Reader::readArtificialHarmonic (QNTabByteReader& in, QNTabNote& note)
{
    auto& effect = note.effect;
    effect.harmonic = true;

    // Codes 15, 17 and 22 share type 1 and differ in harmonicData; the other codes leave
    // harmonicData alone.
    switch (in.readByte())
    {
        case 3:  effect.harmonicType = 2; break; // tapped: no fret byte in this version
        case 4:  effect.harmonicType = 3; break;
        case 5:  effect.harmonicType = 4; break;
        case 15: effect.harmonicType = 1; effect.harmonicData = 5; break;
        case 17: effect.harmonicType = 1; effect.harmonicData = 7; break;
        case 22: effect.harmonicType = 1; effect.harmonicData = 12; break;
        default: effect.harmonicType = 0; break;
    }
}

void QNGP4Reader::readTrill (QNTabByteReader& in, QNTabNoteEffect& effect)
{
    effect.trillFret = in.readByte();

    // The codes sit one step shorter than in readTremoloPicking: 2 means a 32nd here but a 16th
    // there.
    switch (in.readByte())
    {
        case 2:  effect.trillDuration.value = 32; break;
        case 3:  effect.trillDuration.value = 64; break;
        default: effect.trillDuration.value = 16; break;
    }

    effect.trill = true;
}
