/*
 * Decodes a binary tablature stream into a QNTabSong in one forward pass. readSong drives it: song
 * attributes, channel table, measure headers and tracks come first, then the measures, which are
 * filled track by track from those headers. Fields carry no tags, so flag bytes decide which of
 * them follow, and a field must be read in file order even when its value is dropped. While notes
 * are read, track.width holds the running drawing position and lastBeatIndex the beat last
 * touched. Functions with empty bodies mark points where this reader takes no bytes.
 */
#include "QNGP3Reader.h"

#include "QNTabBeaming.h"
#include "QNTabLayout.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace
{
    // Smallest number of bytes that each item of a counted list takes in the
    // file; a count is rejected when that many items cannot follow.
    constexpr size_t minBeatBytes = 3;        // flags, duration, string byte
    // Two 4-byte integers (position and value) and one vibrato byte, as readBend takes them.
    constexpr size_t bendPointBytes = 9;
    constexpr int maxBeatsPerMeasure = 500;
    // The file stores this many tunings for a track whatever its string count, and a beat has one
    // bit for each of these strings.
    constexpr int maxStrings = 7;
}

// Positions are summed in 64 bits and stored as int; a song too long for int sticks at the limit
// instead of wrapping to a negative start.
int QNGP3Reader::clampTick (int64_t tick) noexcept
{
    return (int) std::clamp<int64_t> (tick, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

QNGP3Reader::QNGP3Reader (juce::String versionText)
    : version (std::move (versionText))
{
}

bool QNGP3Reader::isVersion5() const
{
    return version == "FICHIER ZUVAZA PRO v5.00" || version == "FICHIER ZUVAZA PRO v5.10"
        || version == "FICHIER ZUVAZA PRO v5";
}

// Maps dynamics 1 to 8 onto velocities 15 to 127 in steps of 16: 6 gives 16 * 6 - 1 = 95. Values
// below 1 give 15 and values above 8 give 127.
int QNGP3Reader::toVelocity (int dynamic) noexcept
{
    return std::clamp (16 * dynamic - 1, 15, 127);
}

//==============================================================================
void QNGP3Reader::readSong (QNTabByteReader& in, QNTabSong& song)
{
    readSongAttributes (in, song);

    std::vector<QNTabMidiChannel> channels;
    readMidiChannels (in, channels);
    readAfterMidiChannels (in);

    const int measureCount = in.readInt();
    const int trackCount = in.readInt();
    // The counts are checked against the data before the loops and reserve calls use them, so a
    // damaged count cannot ask for a huge allocation.
    in.requireCount (measureCount, 1);
    in.requireCount (trackCount, minTrackBytes);
    // The product is taken in 64 bits because two large int counts could overflow before the check
    // sees them.
    in.requireCount ((int64_t) measureCount * trackCount, minTrackMeasureBytes());

    readMeasureHeaders (in, song, measureCount);
    readTracks (in, song, trackCount, channels);
    readMeasures (in, song);
}

void QNGP3Reader::readSongAttributes (QNTabByteReader& in, QNTabSong& song)
{
    readInfo (in, song);
    song.tripletFeel = in.readByte() > 0 ? 1 : 0;
    song.tempo = in.readInt();
    song.hideTempo = false;
    song.key = in.readInt();
    song.octave = 0;
}

// Nothing stands between the channel table and the measure count here, so the read position stays
// where it is.
void QNGP3Reader::readAfterMidiChannels (QNTabByteReader&)
{
}

// A measure of a track holds at least its 4-byte beat count, even when it has no beats.
size_t QNGP3Reader::minTrackMeasureBytes() const
{
    return 4;
}

bool QNGP3Reader::hasMusicText() const
{
    return false;
}

void QNGP3Reader::readInfo (QNTabByteReader& in, QNTabSong& song)
{
    song.title = in.readIntSizeText();
    song.subtitle = in.readIntSizeText();
    song.artist = in.readIntSizeText();
    song.album = in.readIntSizeText();
    song.words = in.readIntSizeText();
    // Without a separate music field no bytes may be taken here, or the later texts would shift by
    // one; the words credit serves for both.
    song.music = hasMusicText() ? in.readIntSizeText() : song.words;
    song.copyright = in.readIntSizeText();
    song.tabAuthor = in.readIntSizeText();
    song.instructions = in.readIntSizeText();

    const int notices = in.readInt();
    // A negative count is taken as no notices, which matches the loop below. Each notice needs at
    // least its 4-byte length.
    in.requireCount (std::max (0, notices), 4);

    for (int i = 0; i < notices; ++i)
        in.readIntSizeText();
}

// Reads 64 records of 12 bytes: the program as an integer, six one-byte settings and two skipped
// bytes. Channel numbers are not in the file; they are the index counted from 0, which readChannel
// relies on.
void QNGP3Reader::readMidiChannels (QNTabByteReader& in, std::vector<QNTabMidiChannel>& channels)
{
    channels.resize (64);

    for (int i = 0; i < 64; ++i)
    {
        auto& c = channels[(size_t) i];
        c.channel = i;
        c.effectChannel = i;
        c.program = in.readInt();
        c.volume = in.readByte();
        c.balance = in.readByte();
        c.chorus = in.readByte();
        c.reverb = in.readByte();
        c.phaser = in.readByte();
        c.tremolo = in.readByte();
        in.skip (2);
    }
}

void QNGP3Reader::readMeasureHeaders (QNTabByteReader& in, QNTabSong& song, int count)
{
    // Carries the time signature from measure to measure: a header stores the numerator or
    // denominator only when it changes, so a measure may change one and keep the other.
    QNTabTimeSignature running;
    song.measureHeaders.reserve ((size_t) std::max (0, count));

    for (int i = 0; i < count; ++i)
        song.measureHeaders.push_back (readMeasureHeader (in, song, i, running));
}

QNTabMeasureHeader QNGP3Reader::readMeasureHeader (QNTabByteReader& in, QNTabSong& song, int index, QNTabTimeSignature& running)
{
    QNTabMeasureHeader header;
    header.number = index + 1;
    header.start = 0;
    // Tempo and triplet feel start from the song-wide values, so readSongAttributes has to run
    // before the headers are read.
    header.tempo = song.tempo;
    header.tripletFeel = song.tripletFeel;

    readMeasureHeaderStart (in, index);
    const int flags = in.readUnsignedByte();

    if (flags & 0x01)
        running.numerator = in.readByte();
    if (flags & 0x02)
        running.denominator.value = in.readByte();
    if (flags & 0x04)
        header.repeatOpen = true;

    header.timeSignature = running;

    if (flags & 0x08)
        header.repeatClose = readRepeatClose (in);

    readEndingsAndMarker (in, song, header, flags);

    if (flags & 0x40)
    {
        const int key = in.readByte();
        // Flat keys are folded behind the sharp ones to keep the value non-negative: 2 stays 2, -1
        // becomes 8 and -7 becomes 14.
        header.keySignature = key >= 0 ? key : 7 - key;
        header.keyType = in.readByte();
    }
    else if (header.number > 1 && ! song.measureHeaders.empty())
    {
        // A header without a key of its own repeats the previous measure's. This works because
        // headers are appended one by one, so back() is the measure before this one.
        header.keySignature = song.measureHeaders.back().keySignature;
        header.keyType = song.measureHeaders.back().keyType;
    }

    if (flags & 0x80)
        header.doubleBar = true;

    readMeasureHeaderEnd (in, header, flags);
    return header;
}

void QNGP3Reader::readMeasureHeaderStart (QNTabByteReader&, int)
{
}

int QNGP3Reader::readRepeatClose (QNTabByteReader& in)
{
    return in.readByte();
}

// The ending byte comes before the marker in the stream, so these two reads cannot be swapped.
void QNGP3Reader::readEndingsAndMarker (QNTabByteReader& in, QNTabSong& song, QNTabMeasureHeader& header, int flags)
{
    if (flags & 0x10)
        header.alternateEndings = parseRepeatAlternative (song, header.number, in.readUnsignedByte());
    if (flags & 0x20)
        readMarker (in, header);
}

void QNGP3Reader::readMeasureHeaderEnd (QNTabByteReader&, QNTabMeasureHeader&, int)
{
}

void QNGP3Reader::readMarker (QNTabByteReader& in, QNTabMeasureHeader& header)
{
    header.marker = in.readIntSizeText();
    header.markerColor = readColor (in);
}

// Turns a number of endings into a bit mask, one bit per ending. The mask first gathers the
// endings used since the last repeat opening; if ending 1 is taken (mask 1) and count is 2, bits 1
// and 2 are the next free ones and the result is 6. A count of 0 gives 0, and once all eight bits
// are taken no more are added.
int QNGP3Reader::parseRepeatAlternative (QNTabSong& song, int measureNumber, int count)
{
    int mask = 0;

    for (const auto& h : song.measureHeaders)
    {
        if (h.number == measureNumber)
            break;

        if (h.repeatOpen)
            mask = 0;

        mask |= h.alternateEndings;
    }

    // The next count endings of the section: the lowest bits not taken yet.
    const int c = std::min (count, 8);
    int result = 0;
    int taken = 0;

    for (int bit = 0; bit < 8 && taken < c; ++bit)
    {
        if ((mask & (1 << bit)) == 0)
        {
            result |= 1 << bit;
            ++taken;
        }
    }

    return result;
}

void QNGP3Reader::readTracks (QNTabByteReader& in, QNTabSong& song, int count, const std::vector<QNTabMidiChannel>& channels)
{
    song.tracks.reserve ((size_t) std::max (0, count));

    for (int i = 0; i < count; ++i)
    {
        QNTabTrack track;
        track.number = i + 1;
        readTrackFlags (in, track, i);
        track.name = in.readFixedText (41);

        const int stringCount = in.readInt();

        // All seven tunings are read even for a track with fewer strings, since the unused slots
        // are still in the file. Strings are numbered from 1 in file order.
        for (int k = 0; k < maxStrings; ++k)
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
        readTrackEnd (in, track);
        song.tracks.push_back (std::move (track));
    }

    readTracksEnd (in);
}

void QNGP3Reader::readTrackFlags (QNTabByteReader& in, QNTabTrack& track, int)
{
    const int flags = in.readUnsignedByte();
    track.percussion = (flags & 0x01) != 0;
    track.twelveString = (flags & 0x02) != 0;
    track.banjo = (flags & 0x04) != 0;
}

void QNGP3Reader::readTrackEnd (QNTabByteReader&, QNTabTrack&)
{
}

void QNGP3Reader::readTracksEnd (QNTabByteReader&)
{
}

// The file counts channels from 1 and the table from 0, so channel 1 is entry 0. A number outside
// the table leaves the track's channel as it was; both integers are read in either case.
void QNGP3Reader::readChannel (QNTabByteReader& in, QNTabTrack& track, const std::vector<QNTabMidiChannel>& channels)
{
    const int channel = in.readInt();
    const int effectChannel = in.readInt();

    if (channel >= 1 && channel <= (int) channels.size())
    {
        const auto& record = channels[(size_t) channel - 1];
        track.channel = record;

        if (track.channel.program < 0)
            track.channel.program = 0;

        if (record.channel == 9)
            track.channel.effectChannel = effectChannel - 1;
    }

    // Channel 9 counted from 0 is the General MIDI drum channel, so a track on it is percussion
    // even when its flag bit is clear.
    if (track.channel.channel == 9)
        track.percussion = true;
}

int QNGP3Reader::readColor (QNTabByteReader& in)
{
    return in.readColor();
}

//==============================================================================
void QNGP3Reader::readMeasures (QNTabByteReader& in, QNTabSong& song)
{
    // The first measure starts at tick 960, not at 0. The sum stays in 64 bits and only the stored
    // start is clamped.
    int64_t tick = 960;

    for (auto& track : song.tracks)
    {
        track.measures.reserve (song.measureHeaders.size());
        track.width = QNTabLayout::firstX; // running drawing position while reading
    }

    for (auto& header : song.measureHeaders)
    {
        // The start must be set before the header is copied into each track's measure below; a
        // copy made earlier would keep start 0.
        header.start = clampTick (tick);

        for (auto& track : song.tracks)
        {
            const QNTabMeasure* previous = track.measures.empty() ? nullptr : &track.measures.back();
            QNTabMeasure measure;
            measure.header = header;
            const int x = QNTabLayout::startMeasure (measure, previous, track.width);
            // The measure joins the track before its beats are read, because getTiedNoteValue
            // looks for tied notes in track.measures and must find those earlier in the same
            // measure. No other measure is added while readMeasure holds the reference.
            track.measures.push_back (std::move (measure));
            track.width = x;
            readMeasure (in, track.measures.back(), track);
        }

        tick += header.timeSignature.getMeasureTicks();
    }

    // Runs after the last measure, when track.width holds the final drawing position of each
    // track.
    for (auto& track : song.tracks)
        QNTabLayout::finishTrack (track, track.width);
}

// Reads one voice of a measure. Each beat starts where the one before it ended, so the lengths
// returned by readBeat build up the time line from the measure's start. Only a placed voice moves
// track.width.
void QNGP3Reader::readVoiceBeats (QNTabByteReader& in, QNTabMeasure& measure, QNTabTrack& track, int voiceIndex, bool place)
{
    int count = in.readInt();

    if (count > maxBeatsPerMeasure)
        in.fail();

    count = std::max (0, count);
    in.requireCount (count, minBeatBytes);

    // Beats of the later voices mostly join beats of the first.
    if (voiceIndex == 0)
        measure.beats.reserve (measure.beats.size() + (size_t) count);

    int64_t start = measure.header.start;

    for (int i = 0; i < count; ++i)
    {
        const int length = readBeat (in, clampTick (start), measure, track, voiceIndex);

        // The beat is looked up through lastBeatIndex, which getBeat has just set; the beat read
        // last need not be the last one in the list when a later voice joins an earlier beat.
        if (place)
            track.width = QNTabLayout::placeBeat (measure.beats[(size_t) lastBeatIndex], track.width);

        start += length;
    }
}

void QNGP3Reader::readMeasure (QNTabByteReader& in, QNTabMeasure& measure, QNTabTrack& track)
{
    // Only the first voice takes drawing positions.
    const int voices = getVoiceCount();

    for (int v = 0; v < voices; ++v)
        readVoiceBeats (in, measure, track, v, v == 0);

    track.width = QNTabLayout::endMeasure (measure, track.width);
    // Beaming needs the complete measure, so it waits until the beats of all voices have been
    // read.
    beamMeasure (measure);
    readMeasureEnd (in);
}

int QNGP3Reader::getVoiceCount() const
{
    return 1;
}

void QNGP3Reader::readMeasureEnd (QNTabByteReader&)
{
}

// Gives the beat at a start tick, adding one when needed, and records its place in lastBeatIndex.
// The reference holds only until the next beat is added, because the vector may then move its
// elements.
QNTabBeat& QNGP3Reader::getBeat (QNTabMeasure& measure, int start)
{
    auto& beats = measure.beats;

    // Beats of voice 0 arrive in rising order, so a new start is usually behind the last.
    if (beats.empty() || beats.back().start < start)
    {
        beats.emplace_back();
        beats.back().start = start;
        lastBeatIndex = (int) beats.size() - 1;
        return beats.back();
    }

    for (size_t i = 0; i < beats.size(); ++i)
    {
        if (beats[i].start == start)
        {
            lastBeatIndex = (int) i;
            return beats[i];
        }
    }

    // Reached when the start lies before the last beat and matches none. The new beat still goes
    // to the end, so the list need not be in time order at this point.
    beats.emplace_back();
    beats.back().start = start;
    lastBeatIndex = (int) beats.size() - 1;
    return beats.back();
}

int QNGP3Reader::readBeat (QNTabByteReader& in, int start, QNTabMeasure& measure, QNTabTrack& track, int voiceIndex)
{
    const int flags = in.readUnsignedByte();
    auto& beat = getBeat (measure, start);
    auto& voice = beat.voices[(size_t) voiceIndex];

    if (flags & 0x40)
        readBeatStatus (in, voice);

    readDuration (in, flags, voice.duration);

    // Collects a harmonic set for the whole beat; readNote copies it into each note before reading
    // that note's own effects.
    HarmonicPreset preset;

    if (flags & 0x02)
        readChord (in, (int) track.strings.size(), beat);
    if (flags & 0x04)
        beat.text = in.readIntSizeText();
    if (flags & 0x08)
        readBeatEffects (in, beat, preset);
    if (flags & 0x10)
        readMixTableChange (in, beat.mixTableChange, measure);

    // Bit 6 stands for string 1 and bit 0 for string 7; 0x48 has bits 6 and 3 set and so means
    // notes on strings 1 and 4.
    const int stringBits = in.readUnsignedByte();

    if ((stringBits & 0x7f) != 0)
    {
        int count = 0;

        // Each round clears the lowest set bit, so the loop runs once per note: 0x48 becomes 0x40,
        // then 0, giving 2.
        for (int bits = stringBits & 0x7f; bits != 0; bits &= bits - 1)
            ++count;

        voice.notes.reserve (voice.notes.size() + (size_t) count);
    }

    // Notes are stored from string 1 upwards, so the bits have to be walked from high to low to
    // pair each note with its string.
    for (int bit = 6; bit >= 0; --bit)
    {
        if ((stringBits & (1 << bit)) == 0)
            continue;

        const int stringIndex = 6 - bit;

        if (stringIndex < (int) track.strings.size())
        {
            // Read in place; a failure discards the whole song, so a half-read note never survives.
            auto& note = voice.notes.emplace_back();
            readNote (in, track.strings[(size_t) stringIndex], track, preset, note);
            // Must follow readNote, as it sums the finished effects of the note. Dropped notes are
            // left out of the beat's marks.
            sumBeatEffect (note, beat);
        }
        else
        {
            // The note's bytes are in the file even though the track has no
            // such string: read them to stay in step, then drop the note.
            QNTabNote dropped;
            readNote (in, QNTabString { stringIndex + 1, 0 }, track, preset, dropped);
        }
    }

    readBeatEnd (in);
    return voice.duration.getTicks();
}

void QNGP3Reader::readBeatStatus (QNTabByteReader& in, QNTabVoice&)
{
    // The status byte is read only to keep in step; the voice is left unchanged.
    in.readUnsignedByte();
}

void QNGP3Reader::readBeatEnd (QNTabByteReader&)
{
}

void QNGP3Reader::readDuration (QNTabByteReader& in, int flags, QNTabDuration& duration)
{
    const int d = in.readByte();

    // -4 and -3 would give a note value of 0.
    if (d < -2 || d > 6)
        in.fail();

    // Gives the denominator of the note value: -2 gives 4 / 4 = 1 (whole), 0 gives 16 / 4 = 4
    // (quarter) and 6 gives 1024 / 4 = 256.
    duration.value = (1 << (d + 4)) / 4;
    duration.dotted = (flags & 0x01) != 0;

    if (flags & 0x20)
    {
        const int t = in.readInt();
        duration.tuplet = t;

        // tupletEnters notes are played in the time of tupletTimes: 5 means five in the time of
        // four, 9 means nine in the time of eight. Counts not listed are timed as 3 in 2, while
        // duration.tuplet keeps the number read.
        switch (t)
        {
            case 3:  duration.tupletEnters = 3; duration.tupletTimes = 2; break;
            case 5: case 6: case 7:
                duration.tupletEnters = t; duration.tupletTimes = 4; break;
            case 9: case 10: case 11: case 12:
                duration.tupletEnters = t; duration.tupletTimes = 8; break;
            default: duration.tupletEnters = 3; duration.tupletTimes = 2; break;
        }
    }
}

void QNGP3Reader::readChordFrets (QNTabByteReader& in, QNTabChord& chord, int count)
{
    // Takes all count frets from the stream but keeps only those the chord has strings for: of six
    // values, a four-string track keeps the first four.
    for (int k = 0; k < count; ++k)
    {
        const int fret = in.readInt();

        if (k < (int) chord.frets.size())
            chord.frets[(size_t) k] = fret;
    }
}

void QNGP3Reader::readChord (QNTabByteReader& in, int stringCount, QNTabBeat& beat)
{
    QNTabChord chord (stringCount);
    const int header = in.readUnsignedByte();

    // Bit 0 of the header byte picks the layout: clear means the short form read here, set means
    // the fixed-size record of readLongChord.
    if ((header & 0x01) == 0)
    {
        in.readIntSizeText(); // the name of a version 3 or 4 chord is not kept
        chord.firstFret = in.readInt();

        // In the short form the six frets are present only when the first fret is not 0; reading
        // them regardless would eat into the rest of the beat.
        if (chord.firstFret != 0)
            readChordFrets (in, chord, 6);
    }
    else
    {
        readLongChord (in, chord);
    }

    // A diagram without a played string is dropped, so the beat's chord stays as it was.
    if (chord.hasPlayedString())
        beat.effect.chord = std::move (chord);
}

void QNGP3Reader::readLongChord (QNTabByteReader& in, QNTabChord& chord)
{
    // Only the first fret and the six string frets are kept from this record; the blocks around
    // them are passed over to reach the beat's next field.
    in.skip (25);
    in.readFixedText (35);
    chord.firstFret = in.readInt();
    readChordFrets (in, chord, 6);
    in.skip (36);
}

void QNGP3Reader::readBeatEffects (QNTabByteReader& in, QNTabBeat& beat, HarmonicPreset& preset)
{
    auto& effect = beat.effect;
    const int flags = in.readUnsignedByte();

    if (flags & 0x02)
        effect.vibrato = true;
    if (flags & 0x10)
        effect.fadeIn = true;

    if (flags & 0x20)
    {
        const int kind = in.readUnsignedByte();

        // Kind 0 is followed by the tremolo bar amount, and kinds 1 to 3 by four bytes that are
        // not used. Any other kind takes no further bytes.
        if (kind == 0)
        {
            readTremoloBar (in, effect);
        }
        else if (kind >= 1 && kind <= 3)
        {
            effect.tapping = effect.tapping || kind == 1;
            effect.slapping = effect.slapping || kind == 2;
            effect.popping = effect.popping || kind == 3;
            in.skip (4);
        }
    }

    if (flags & 0x40)
    {
        // The file holds the down stroke first, while applyStroke takes up first. If both are set,
        // the up stroke wins there.
        const int down = in.readByte();
        const int up = in.readByte();
        applyStroke (effect, up, down);
    }

    if (flags & 0x04)
    {
        preset.harmonic = true;
        preset.type = 0;
    }

    // Tested after bit 0x04, so when both bits are set this harmonic type replaces the one above.
    if (flags & 0x08)
    {
        preset.harmonic = true;
        preset.type = 1;
        preset.data = 12;
    }
}

void QNGP3Reader::readTremoloBar (QNTabByteReader& in, QNTabBeatEffect& effect)
{
    // The effect byte in front (0) is all the type there is: the amount follows at once.
    const int amount = in.readInt();
    effect.tremoloBar = true;
    effect.tremoloBarType = 0;
    effect.tremoloBarValue = amount;
    // Draws the bar as a dip or rise that peaks halfway through a range of 0 to 1200 and returns
    // to 0. An amount of 100 gives a middle point of 100 / 25 = 4; the division drops any
    // remainder.
    effect.tremoloBarPoints = { { 0, 0, false }, { 600, amount / 25, false }, { 1200, 0, false } };
}

void QNGP3Reader::applyStroke (QNTabBeatEffect& effect, int up, int down)
{
    if (up > 0)
    {
        effect.strokeDirection = 1;
        effect.strokeValue = toStrokeValue (up);
    }
    else if (down > 0)
    {
        effect.strokeDirection = 2;
        effect.strokeValue = toStrokeValue (down);
    }
}

// Turns the stored speed into a note value: 3 is a 32nd and 6 a quarter. Speeds outside 3 to 6
// count as a 64th.
int QNGP3Reader::toStrokeValue (int value)
{
    switch (value)
    {
        case 3: return 32;
        case 4: return 16;
        case 5: return 8;
        case 6: return 4;
        default: return 64;
    }
}

// A negative value means that setting does not change. All values come first, then the durations
// of the changed ones only: with a volume of 10, the other items at -1 and a tempo of 120, one
// duration byte follows for the volume and one for the tempo. The instrument has no duration byte.
void QNGP3Reader::readMixTableChange (QNTabByteReader& in, QNTabMixTableChange& mix, QNTabMeasure& measure)
{
    mix.instrument.value = in.readByte();
    readMixTableGap (in);
    QNTabMixTableChange::Item* items[] = { &mix.volume, &mix.balance, &mix.chorus, &mix.reverb, &mix.phaser, &mix.tremolo };

    for (auto* item : items)
        item->value = in.readByte();

    readMixTableTempoName (in, mix);
    mix.tempo = in.readInt();

    for (auto* item : items)
        if (item->value >= 0)
            item->duration = in.readByte();

    if (mix.tempo >= 0)
    {
        mix.tempoDuration = in.readByte();
        // Changes the header copy held by this track's measure; the entry in song.measureHeaders
        // keeps its tempo.
        measure.header.tempo = mix.tempo;
        readMixTableHideTempo (in, mix);
    }

    readMixTableEnd (in, mix);
}

void QNGP3Reader::readMixTableGap (QNTabByteReader&)
{
}

void QNGP3Reader::readMixTableTempoName (QNTabByteReader&, QNTabMixTableChange&)
{
}

void QNGP3Reader::readMixTableHideTempo (QNTabByteReader&, QNTabMixTableChange& mix)
{
    mix.hideTempo = false;
}

void QNGP3Reader::readMixTableEnd (QNTabByteReader&, QNTabMixTableChange&)
{
}

//==============================================================================
void QNGP3Reader::readNote (QNTabByteReader& in, const QNTabString& string, QNTabTrack& track,
                            const HarmonicPreset& preset, QNTabNote& note)
{
    // These bits say which parts follow, in this order: type, own duration, dynamic, fret,
    // fingering, tail, effects. Bit 0x20 covers both the type and the fret, which lie apart in the
    // stream.
    const int flags = in.readUnsignedByte();
    note.string = string.number;
    note.effect.harmonic = preset.harmonic;
    note.effect.harmonicType = preset.type;
    note.effect.harmonicData = preset.data;
    note.effect.accentuated = (flags & 0x40) != 0;
    note.effect.ghostNote = (flags & 0x04) != 0;
    applyNoteFlags (note, flags);

    if (flags & 0x20)
    {
        const int type = in.readUnsignedByte();
        // The tie mark and the string number must be set before readFret, which uses them to find
        // the note this one continues.
        note.tie = type == 2;
        note.effect.deadNote = type == 3;
    }

    readNoteDuration (in, note, flags);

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

    readNoteTail (in, note, flags);

    if (flags & 0x08)
        readNoteEffects (in, note);
}

void QNGP3Reader::applyNoteFlags (QNTabNote& note, int)
{
    note.effect.heavyAccentuated = false;
}

void QNGP3Reader::readNoteDuration (QNTabByteReader& in, QNTabNote& note, int flags)
{
    if (flags & 0x01)
    {
        note.ownDuration = in.readByte();
        note.ownTuplet = in.readByte();
    }
}

void QNGP3Reader::readNoteTail (QNTabByteReader&, QNTabNote&, int)
{
}

void QNGP3Reader::readFret (QNTabByteReader& in, QNTabTrack& track, QNTabNote& note)
{
    // The fret byte is present for a tied note too, so it is read first and then replaced by the
    // fret of the origin.
    int value = in.readByte();

    if (note.tie)
        value = getTiedNoteValue (note.string, track, note);

    // A fret above the track's fret count is kept as written: real songs
    // hold them (fret 27 on a 24-fret guitar), and the pitch is still right.
    // Only a value no fret byte can mean is a damaged file.
    if (value < -1 || value > 100)
        in.fail();

    if (note.tie && note.tieMeasure >= 0)
    {
        const auto& origin = track.measures[(size_t) note.tieMeasure]
                                 .beats[(size_t) note.tieBeat];
        const QNTabNote* originNote = nullptr;

        for (const auto& voice : origin.voices)
        {
            // The tie fields hold a measure, a beat and a note index but no voice. The voice is
            // found by testing which one has a marked origin on the same string at that index.
            if (note.tieNote < (int) voice.notes.size()
                && voice.notes[(size_t) note.tieNote].tieOrigin
                && voice.notes[(size_t) note.tieNote].string == note.string)
            {
                originNote = &voice.notes[(size_t) note.tieNote];
                break;
            }
        }

        if (originNote != nullptr)
        {
            const auto& from = originNote->effect;

            if (from.letRing)
                note.effect.letRing = true;

            // A tied note continues its origin's hammer, or failing that a slide of type 0 or 1;
            // other slide types are not carried over.
            if (from.hammer)
            {
                note.effect.hammer = true;
            }
            else if (from.slide && (from.slideType == 0 || from.slideType == 1))
            {
                note.effect.slide = true;
                note.effect.slideType = from.slideType;
            }
        }
    }

    // The values -1 and 100 pass the range check but are stored as fret 0. A tie without an origin
    // ends up here with -1.
    note.fret = (value >= 0 && value <= 99) ? value : 0;
}

// Finds the note a tie continues by walking back from the newest measure to the nearest kept note
// on the same string, across bar lines if needed. It marks that note as an origin, stores its
// position in note and returns its fret. When none is found, the three positions and the result
// are -1.
int QNGP3Reader::getTiedNoteValue (int stringNumber, QNTabTrack& track, QNTabNote& note)
{
    note.tieMeasure = note.tieBeat = note.tieNote = -1;

    // Notes on strings the track does not have are never kept: nothing to find.
    if (stringNumber < 1 || stringNumber > (int) track.strings.size())
        return -1;

    for (int m = (int) track.measures.size() - 1; m >= 0; --m)
    {
        auto& beats = track.measures[(size_t) m].beats;

        for (int b = (int) beats.size() - 1; b >= 0; --b)
        {
            for (auto& voice : beats[(size_t) b].voices)
            {
                for (int n = (int) voice.notes.size() - 1; n >= 0; --n)
                {
                    auto& candidate = voice.notes[(size_t) n];

                    // The note being read already stands in its voice: it is not its own origin.
                    if (candidate.string == stringNumber && &candidate != &note)
                    {
                        candidate.tieOrigin = true;
                        note.tieMeasure = m;
                        note.tieBeat = b;
                        note.tieNote = n;
                        return candidate.fret;
                    }
                }
            }
        }
    }

    return -1;
}

void QNGP3Reader::readNoteEffects (QNTabByteReader& in, QNTabNote& note)
{
    auto& effect = note.effect;
    // Both flag sets are taken before any effect data, and the bend data precedes the grace note
    // data in the stream.
    const int flags1 = in.readUnsignedByte();
    const int flags2 = readNoteEffectFlags2 (in);

    if (flags1 & 0x01)
        readBend (in, effect);
    if (flags1 & 0x10)
        readGrace (in, effect);
    readNoteEffects2 (in, note, flags2);

    // These assignments replace what readFret copied from a tied note's origin: when a note has
    // effect flags of its own, they alone decide let ring, hammer and slide.
    effect.letRing = (flags1 & 0x08) != 0;
    effect.hammer = (flags1 & 0x02) != 0;
    applyNoteEffectFlags (effect, flags1, flags2);
}

int QNGP3Reader::readNoteEffectFlags2 (QNTabByteReader&)
{
    return 0;
}

void QNGP3Reader::readNoteEffects2 (QNTabByteReader&, QNTabNote&, int)
{
}

void QNGP3Reader::applyNoteEffectFlags (QNTabNoteEffect& effect, int flags1, int)
{
    effect.slide = (flags1 & 0x04) != 0;
    if (effect.slide)
        effect.slideType = 0;
}

void QNGP3Reader::readBend (QNTabByteReader& in, QNTabNoteEffect& effect)
{
    effect.bend = true;
    effect.bendType = in.readByte();
    effect.bendValue = in.readInt();

    const int count = in.readInt();
    in.requireCount (count, bendPointBytes);
    effect.bendPoints.reserve ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        QNTabBendPoint point;
        // Scales file positions to the 0 to 1200 range used for the tremolo bar: 60 becomes 1200
        // and 30 becomes 600. The product is formed in 64 bits, since an extreme position times 20
        // would overflow int.
        point.position = (int) std::clamp<int64_t> ((int64_t) in.readInt() * 20, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        // 100 in the file becomes 4; the division rounds toward zero, so values between -24 and 24
        // become 0.
        point.value = in.readInt() / 25;
        point.vibrato = in.readByte() > 0;
        effect.bendPoints.push_back (point);
    }
}

void QNGP3Reader::readGrace (QNTabByteReader& in, QNTabNoteEffect& effect)
{
    effect.grace = true;
    const int fret = in.readUnsignedByte();
    effect.graceFret = fret;
    effect.graceVelocity = toVelocity (in.readUnsignedByte());
    const int transition = in.readUnsignedByte();
    // Transitions 0 to 3 are kept and any higher byte counts as 0.
    effect.graceTransition = transition < 4 ? transition : 0;
    effect.graceDuration = in.readUnsignedByte();
    // A fret byte of 255 marks a dead grace note; graceFret still holds 255 then, so graceDead
    // should be tested before the fret is used.
    effect.graceDead = fret == 255;
}

//==============================================================================
void QNGP3Reader::sumBeatEffect (const QNTabNote& note, QNTabBeat& beat)
{
    // Marks are only added here, so one call per kept note builds the union over the beat,
    // including the notes of other voices that share it.
    const auto& e = note.effect;

    // The plain marks are or-ed in without branches: which notes carry them
    // follows no pattern a branch predictor could learn.
    beat.notesPalmMute |= e.palmMute;
    beat.notesStaccato |= e.staccato;
    beat.notesVibrato |= e.vibrato;
    beat.notesHammer |= e.hammer;
    beat.notesBend |= e.bend;
    beat.notesGhost |= e.ghostNote;
    beat.notesTrill |= e.trill;
    beat.notesAccent |= e.accentuated || e.heavyAccentuated;

    if (note.tie)
        beat.notesTied = 1;

    // The marks that carry a value keep that of the last such note.
    const auto markWithValue = [] (bool noteHasIt, bool& mark, auto& kept, const auto& value)
    {
        if (noteHasIt)
        {
            mark = true;
            kept = value;
        }
    };
    // Notes of one voice arrive from string 1 upwards, so if strings 1 and 4 both slide, the beat
    // shows the slide type of string 4.
    markWithValue (e.tremoloPicking, beat.notesTremoloPicking, beat.notesTremoloPickingDuration, e.tremoloPickingDuration);
    markWithValue (e.harmonic, beat.notesHarmonic, beat.notesHarmonicType, e.harmonicType);
    markWithValue (e.slide, beat.notesSlide, beat.notesSlideType, e.slideType);
    markWithValue (e.deadNote, beat.notesDead, beat.notesDeadVelocity, note.velocity);
}

//==============================================================================
void QNGP3Reader::beamMeasure (QNTabMeasure& measure) { QNTabBeaming::beamMeasure (measure); }
void QNGP3Reader::beamBeats (QNTabMeasure& measure, int first, int last) { QNTabBeaming::beamBeats (measure, first, last); }
void QNGP3Reader::beamByQuantize (QNTabMeasure& measure, int quantum) { QNTabBeaming::beamByQuantize (measure, quantum); }
