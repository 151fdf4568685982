#pragma once

#include "QNTabByteReader.h"
#include "QNTabSong.h"

#include <juce_core/juce_core.h>
#include <vector>

/** Reads the body of a Zuvaza Pro 3 file (everything behind the 31-byte
    version header) into an empty QNTabSong, and lays the song out for the
    tab view while it reads (drawing positions, beams, tuplet groups).

    It is the base of the version 4 and 5 readers. The loops over measures,
    tracks, beats and notes live here once; the later versions override the
    small hooks and the records whose bytes differ. Every failure, a short read included, is
    thrown as QNTabLoadError ("load tab failed"); the caller discards the
    half-filled song. Counts read from the file are checked against the bytes
    that remain before anything is allocated for them.

    Its source is over 1,000 lines because the record loops of all three
    versions live here: the version 4 and 5 readers override hooks that the
    loops call between and inside records, so the loops and the records they
    read stay one class and a version's reader changes them in one place.

    Threading: one reader per load, on the loading thread; never on the audio thread. */
class QNGP3Reader
{
public:
    /** A reader for the given version text, such as "FICHIER ZUVAZA PRO v3.00". */
    explicit QNGP3Reader (juce::String versionText);

    /** Destructor. */
    virtual ~QNGP3Reader() = default;

    /** Reads the whole body into song; throws QNTabLoadError on failure. */
    virtual void readSong (QNTabByteReader& in, QNTabSong& song);

    /** The version text the loader matched. */
    const juce::String version;

    /** Folds one note's effects into its beat's summary fields (only sets, never clears). */
    static void sumBeatEffect (const QNTabNote& note, QNTabBeat& beat);

    /** Computes the measure's tuplet groups, beam links and triplet-feel roles. */
    static void beamMeasure (QNTabMeasure& measure);

    /** Links beats between indices first and last (inclusive) into beam chains. */
    static void beamBeats (QNTabMeasure& measure, int first, int last);

    /** Beams runs of beats that fill one quantum of the given length in ticks. */
    static void beamByQuantize (QNTabMeasure& measure, int quantum);

protected:
    /** The harmonic that a beat's effects preset for every note of the beat. */
    struct HarmonicPreset
    {
        /** The notes are harmonics. */
        bool harmonic = false;
        /** Their harmonic type. */
        int type = 0;
        /** Their harmonic data. */
        int data = 0;
    };

    /** Everything in front of the MIDI channels: texts, tempo, key and what else the version keeps there. */
    virtual void readSongAttributes (QNTabByteReader& in, QNTabSong& song);
    /** Bytes between the MIDI channels and the measure count (none here). */
    virtual void readAfterMidiChannels (QNTabByteReader& in);
    /** Fewest bytes one measure of one track takes (its beat counts). */
    virtual size_t minTrackMeasureBytes() const;
    /** Song texts and notices. */
    virtual void readInfo (QNTabByteReader& in, QNTabSong& song);
    /** True when the song texts hold a music text of their own (else music copies words). */
    virtual bool hasMusicText() const;
    /** The 64 MIDI channel records of the file. */
    virtual void readMidiChannels (QNTabByteReader& in, std::vector<QNTabMidiChannel>& channels);
    /** count measure headers, appended to the song. */
    virtual void readMeasureHeaders (QNTabByteReader& in, QNTabSong& song, int count);
    /** One measure header; running is the time signature carried from header to header. */
    virtual QNTabMeasureHeader readMeasureHeader (QNTabByteReader& in, QNTabSong& song, int index, QNTabTimeSignature& running);
    /** Bytes in front of a measure header's flags (none here). */
    virtual void readMeasureHeaderStart (QNTabByteReader& in, int index);
    /** The repeat count of a closing repeat. */
    virtual int readRepeatClose (QNTabByteReader& in);
    /** The alternate endings (flag bit 4) and the marker (flag bit 5), in the version's order. */
    virtual void readEndingsAndMarker (QNTabByteReader& in, QNTabSong& song, QNTabMeasureHeader& header, int flags);
    /** Bytes behind a measure header's key and double bar (none here). */
    virtual void readMeasureHeaderEnd (QNTabByteReader& in, QNTabMeasureHeader& header, int flags);
    /** A marker text and colour. */
    virtual void readMarker (QNTabByteReader& in, QNTabMeasureHeader& header);
    /** count tracks, appended to the song. */
    virtual void readTracks (QNTabByteReader& in, QNTabSong& song, int count, const std::vector<QNTabMidiChannel>& channels);
    /** The flags of track index (and any byte in front of them). */
    virtual void readTrackFlags (QNTabByteReader& in, QNTabTrack& track, int index);
    /** Bytes behind a track's colour (none here). */
    virtual void readTrackEnd (QNTabByteReader& in, QNTabTrack& track);
    /** Bytes behind the last track (none here). */
    virtual void readTracksEnd (QNTabByteReader& in);
    /** A track's channel and effect channel references. */
    virtual void readChannel (QNTabByteReader& in, QNTabTrack& track, const std::vector<QNTabMidiChannel>& channels);
    /** Every measure of every track, with start ticks and drawing positions. */
    virtual void readMeasures (QNTabByteReader& in, QNTabSong& song);
    /** One measure of one track (already appended to the track). */
    virtual void readMeasure (QNTabByteReader& in, QNTabMeasure& measure, QNTabTrack& track);
    /** Voices of a measure, each with its own beat count. */
    virtual int getVoiceCount() const;
    /** Bytes behind a measure (none here). */
    virtual void readMeasureEnd (QNTabByteReader& in);
    /** One beat of a voice starting at start; returns its length in ticks. */
    virtual int readBeat (QNTabByteReader& in, int start, QNTabMeasure& measure, QNTabTrack& track, int voiceIndex);
    /** The status byte of a beat whose flags announce one (skipped here). */
    virtual void readBeatStatus (QNTabByteReader& in, QNTabVoice& voice);
    /** Bytes that follow a beat's notes (none here). */
    virtual void readBeatEnd (QNTabByteReader& in);
    /** The beat of the measure that starts at start, appended when there is none. */
    virtual QNTabBeat& getBeat (QNTabMeasure& measure, int start);
    /** A note value with the dot and tuplet named by the beat's flags. */
    virtual void readDuration (QNTabByteReader& in, int flags, QNTabDuration& duration);
    /** A chord diagram of a track with stringCount strings. */
    virtual void readChord (QNTabByteReader& in, int stringCount, QNTabBeat& beat);
    /** The long form of a chord, behind its header byte. */
    virtual void readLongChord (QNTabByteReader& in, QNTabChord& chord);
    /** count chord frets, kept for the strings the chord has. */
    static void readChordFrets (QNTabByteReader& in, QNTabChord& chord, int count);
    /** Beat effects; they may preset harmonics of the beat's notes. */
    virtual void readBeatEffects (QNTabByteReader& in, QNTabBeat& beat, HarmonicPreset& preset);
    /** A tremolo-bar curve. */
    virtual void readTremoloBar (QNTabByteReader& in, QNTabBeatEffect& effect);
    /** The note value of a stroke's spread for the file's stroke byte. */
    virtual int toStrokeValue (int value);
    /** Sets the beat's stroke from the up and down stroke bytes (up wins; neither: no stroke). */
    void applyStroke (QNTabBeatEffect& effect, int up, int down);
    /** A mix-table change; a tempo change rewrites the tempo of the measure's header copy. */
    virtual void readMixTableChange (QNTabByteReader& in, QNTabMixTableChange& mix, QNTabMeasure& measure);
    /** Bytes between a mix table's instrument and its volume (none here). */
    virtual void readMixTableGap (QNTabByteReader& in);
    /** The tempo name in front of a mix table's tempo (none here). */
    virtual void readMixTableTempoName (QNTabByteReader& in, QNTabMixTableChange& mix);
    /** Whether a tempo change hides the tempo (never here: no byte). */
    virtual void readMixTableHideTempo (QNTabByteReader& in, QNTabMixTableChange& mix);
    /** Bytes behind a mix table's durations (none here). */
    virtual void readMixTableEnd (QNTabByteReader& in, QNTabMixTableChange& mix);
    /** One note on the given string into a new note, taking the beat's harmonic preset. */
    virtual void readNote (QNTabByteReader& in, const QNTabString& string, QNTabTrack& track,
                           const HarmonicPreset& preset, QNTabNote& note);
    /** The note flags that carry no bytes beyond accent and ghost note. */
    virtual void applyNoteFlags (QNTabNote& note, int flags);
    /** A note's own duration and tuplet (flag bit 0). */
    virtual void readNoteDuration (QNTabByteReader& in, QNTabNote& note, int flags);
    /** Bytes between a note's fingering and its effects (none here). */
    virtual void readNoteTail (QNTabByteReader& in, QNTabNote& note, int flags);
    /** Note effects: the flag bytes, bend, grace note, the effects of the second flag byte, then
        the effects the flags carry alone. */
    virtual void readNoteEffects (QNTabByteReader& in, QNTabNote& note);
    /** The second note-effect flag byte (there is none here: 0). */
    virtual int readNoteEffectFlags2 (QNTabByteReader& in);
    /** The effects announced by the second flag byte that carry bytes of their own (none here). */
    virtual void readNoteEffects2 (QNTabByteReader& in, QNTabNote& note, int flags2);
    /** The effects that the flag bytes carry alone, besides hammer-on and let ring (here the slide). */
    virtual void applyNoteEffectFlags (QNTabNoteEffect& effect, int flags1, int flags2);
    /** A bend curve. */
    virtual void readBend (QNTabByteReader& in, QNTabNoteEffect& effect);
    /** A grace note. */
    virtual void readGrace (QNTabByteReader& in, QNTabNoteEffect& effect);
    /** A colour as 0xFFRRGGBB. */
    virtual int readColor (QNTabByteReader& in);
    /** The alternate-ending bits of a measure whose count byte is count. */
    virtual int parseRepeatAlternative (QNTabSong& song, int measureNumber, int count);

    /** Finds the note a tied note on stringNumber continues, marks it as tie
        origin, fills the tie indices of note and returns the origin's fret,
        or -1 when there is none. */
    int getTiedNoteValue (int stringNumber, QNTabTrack& track, QNTabNote& note);

    /** The fret byte, tie resolution, fret checks and inheritance from the tie origin. */
    void readFret (QNTabByteReader& in, QNTabTrack& track, QNTabNote& note);

    /** Reads count beats of one voice of the measure from the header's start. */
    void readVoiceBeats (QNTabByteReader& in, QNTabMeasure& measure, QNTabTrack& track, int voiceIndex, bool place);

    /** 16 x dynamic - 1, kept within the MIDI velocities the format can write (15 to 127). */
    static int toVelocity (int dynamic) noexcept;

    /** True when the version text names a version 5 file. */
    bool isVersion5() const;

    /** Ticks to a valid int. */
    static int clampTick (int64_t tick) noexcept;

    /** Fewest bytes a track record takes in any version (flags, name,
        strings, port, channels, frets, capo, colour). */
    static constexpr size_t minTrackBytes = 98;

    /** Index in the measure of the beat getBeat returned last. */
    int lastBeatIndex = -1;
};
