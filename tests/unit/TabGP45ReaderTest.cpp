/*
 * Builds small version 4 and version 5 tab files in memory, reads them back with readSong and
 * compares the resulting song model with expected values. Plan structs describe headers, tracks,
 * beats and notes, a callback given to buildFile writes the content of a measure, and effects,
 * chords and mix tables go in as raw bytes in file order. A wrong byte count would shift whatever
 * follows, so several tests place a known value behind the bytes they examine. Where the versions
 * differ, the same plan is read under both and the results are checked side by side.
 */
#include "TabTestSupport.h"

#include <gtest/gtest.h>

using namespace tabtest;

namespace
{
    /** One 4/4 measure of one guitar track whose first beat carries the given sections. */
    QNTabSong readOneBeat (Version version, const BeatPlan& beat)
    {
        return readSong (buildFile (version, { HeaderPlan { 4, 4 } }, { TrackPlan {} },
                                    [&] (FileWriter& w, int, int) { w.measure ({ beat }); }));
    }

    // Returns a reference into the song and indexes without checks, so the song must hold at least
    // one note and outlive the result. With a temporary song, the wanted part has to be copied in
    // the same expression, as the slide test does with effect.
    const QNTabNote& firstNote (const QNTabSong& song)
    {
        return song.tracks[0].measures[0].beats[0].voices[0].notes[0];
    }

    // The effect bytes are written as given: two flag bytes first, then the data those flags
    // announce. stringIndex counts from 0, so index 2 is string 3.
    BeatPlan noteWithEffects (std::vector<uint8_t> effects, int fret = 3, int stringIndex = 0)
    {
        NotePlan n = fretOn (stringIndex, fret);
        n.effects = std::move (effects);
        return quarter ({ n });
    }
}

TEST (TabGP4Reader, SongHeadLyricsAndOctave)
{
    const auto song = readSong (buildFile (Version::v4, { HeaderPlan { 4, 4 } }, { TrackPlan {} },
                                           [] (FileWriter& w, int, int) { w.measure (fourQuarters()); }));
    EXPECT_EQ (song.lyricsTrack, 1);
    // Five lyric lines are kept even when they are empty; the assertion stops the test before
    // lyrics[4] is indexed on a shorter list.
    ASSERT_EQ (song.lyrics.size(), 5u);
    EXPECT_EQ (song.lyrics[0].text, "la la");
    EXPECT_EQ (song.lyrics[0].startMeasure, 1);
    EXPECT_TRUE (song.lyrics[4].text.isEmpty());
    // Version 4 is expected to give one text for both fields, whereas the version 5 test below
    // expects a music text of its own.
    EXPECT_EQ (song.music, song.words);
    EXPECT_TRUE (song.hideTempo);
}

TEST (TabGP4Reader, SlideBytesByVersion)
{
    struct Case { int byte; int v4; int v5; };
    // Byte 4 is the one value on which the versions part: type 3 in version 4, type 2 in version
    // 5. The negative values are cast to 0xff and 0xfe and must give the same types as 16 and 32.
    const Case cases[] = { { 1, 0, 0 }, { 2, 1, 1 }, { 3, 2, 2 }, { 4, 3, 2 }, { 8, 3, 3 }, { 16, 4, 4 }, { -1, 4, 4 },
                           { 32, 5, 5 }, { -2, 5, 5 }, { 0, 6, 6 }, { 64, 6, 6 } };

    for (const auto& c : cases)
    {
        // The first flag byte is empty; 0x08 in the second announces a single slide byte.
        const std::vector<uint8_t> effects { 0, 0x08, (uint8_t) c.byte };
        // The effect is copied out here, because the song it belongs to is a temporary that ends
        // with this statement.
        const auto v4 = firstNote (readOneBeat (Version::v4, noteWithEffects (effects))).effect;
        const auto v5 = firstNote (readOneBeat (Version::v510, noteWithEffects (effects))).effect;
        EXPECT_TRUE (v4.slide);
        EXPECT_EQ (v4.slideType, c.v4) << c.byte;
        EXPECT_EQ (v5.slideType, c.v5) << c.byte;
    }
}

TEST (TabGP4Reader, NoteEffects)
{
    // Bend, grace, tremolo picking, harmonic, trill, let ring, hammer, vibrato, palm mute, staccato.
    Bytes fx;
    // Hammer, let ring, staccato, palm mute and vibrato are flags alone. Bend, grace, tremolo
    // picking, harmonic and trill each bring data, which must follow in exactly the order written
    // below.
    fx.u8 (0x01 | 0x10 | 0x08 | 0x02).u8 (0x04 | 0x10 | 0x20 | 0x40 | 0x02 | 0x01);
    fx.u8 (1).i32 (100).i32 (0);            // bend without points
    fx.u8 (2).u8 (8).u8 (1).u8 (16);        // grace
    fx.u8 (2);                              // tremolo picking: sixteenths
    fx.u8 (17);                             // artificial harmonic at 7
    fx.u8 (9).u8 (3);                       // trill to fret 9, sixty-fourths
    const auto song = readOneBeat (Version::v4, noteWithEffects (fx.data));
    const auto& e = firstNote (song).effect;

    EXPECT_TRUE (e.bend);
    EXPECT_TRUE (e.bendPoints.empty());
    EXPECT_TRUE (e.grace);
    // The second grace byte is a dynamic step, not a velocity: step 8 becomes 127.
    EXPECT_EQ (e.graceVelocity, 127);
    EXPECT_EQ (e.graceTransition, 1);
    EXPECT_TRUE (e.tremoloPicking);
    EXPECT_EQ (e.tremoloPickingDuration.value, 16);
    EXPECT_TRUE (e.harmonic);
    EXPECT_EQ (e.harmonicType, 1);
    EXPECT_EQ (e.harmonicData, 7);
    EXPECT_TRUE (e.trill);
    EXPECT_EQ (e.trillFret, 9);
    EXPECT_EQ (e.trillDuration.value, 64);
    EXPECT_TRUE (e.letRing && e.hammer && e.vibrato && e.palmMute && e.staccato);

    const auto& beat = song.tracks[0].measures[0].beats[0];
    EXPECT_TRUE (beat.notesTremoloPicking && beat.notesTrill && beat.notesHarmonic && beat.notesHammer);
    // The single quarter takes its usual 21 units plus 27 more for the effects on its note, and
    // the track ends right there.
    EXPECT_EQ (beat.x + 21 + 6 + 10 + 8 + 3, song.tracks[0].width);
}

TEST (TabGP4Reader, HarmonicBytes)
{
    // more holds bytes to put between the harmonic and the trill. It is empty in every case here,
    // since none of these harmonics brings data of its own.
    struct Case { int byte; std::vector<uint8_t> more; int type; int data; };
    // A tapped harmonic (3) has no fret byte in this version; the trill behind it must still read.
    const std::vector<Case> cases { { 1, {}, 0, 0 }, { 3, {}, 2, 0 }, { 4, {}, 3, 0 }, { 5, {}, 4, 0 },
                                    { 15, {}, 1, 5 }, { 22, {}, 1, 12 } };

    for (const auto& c : cases)
    {
        std::vector<uint8_t> fx { 0, 0x10 | 0x20, (uint8_t) c.byte };
        fx.insert (fx.end(), c.more.begin(), c.more.end());
        fx.insert (fx.end(), { 9, 2 }); // trill to fret 9
        const auto song = readOneBeat (Version::v4, noteWithEffects (fx));
        const auto& e = firstNote (song).effect;
        EXPECT_TRUE (e.trill) << c.byte;
        // Works as a marker: if the harmonic swallowed one byte too many, the trill fret would be
        // read as 2 instead of 9.
        EXPECT_EQ (e.trillFret, 9) << c.byte;
        EXPECT_TRUE (e.harmonic);
        EXPECT_EQ (e.harmonicType, c.type) << c.byte;
        // An artificial harmonic carries its fret inside the type byte, offset by 10: 15 gives 5
        // and 22 gives 12, just as 17 gives 7 in the test above.
        EXPECT_EQ (e.harmonicData, c.data) << c.byte;
    }
}

TEST (TabGP4Reader, OnlyVibratoKeepsTheTemplate)
{
    // A version 4 note effect with only bit 6 of the second byte keeps what the note already had.
    NotePlan n = fretOn (0, 3);
    // The accent comes from the note's own flags, not from the effect bytes, so a reader that
    // started a fresh effect for those bytes would lose it.
    n.extraFlags = 0x40; // accentuated
    n.effects = { 0, 0x40 };
    const auto song = readOneBeat (Version::v4, quarter ({ n }));
    const auto& note = firstNote (song);
    EXPECT_TRUE (note.effect.vibrato);
    EXPECT_TRUE (note.effect.accentuated);
    EXPECT_FALSE (note.effect.slide);
}

TEST (TabGP4Reader, BeatEffectsAndStrokeOrder)
{
    Bytes fx;
    // Vibrato and rasgueado are flags alone; the other four bring data. The tremolo bar's data
    // comes before the stroke's although its flag sits in the second byte.
    fx.u8 (0x02 | 0x20 | 0x40).u8 (0x04 | 0x01 | 0x02);
    fx.u8 (2);                                          // slapping
    fx.u8 (6).i32 (-50).i32 (0);                        // tremolo bar without points
    fx.u8 (3).u8 (5);                                   // stroke bytes
    fx.u8 (1);                                          // pick stroke

    BeatPlan b = quarter ({ fretOn (0, 1) });
    b.beatEffects = fx.data;
    const auto v4 = readOneBeat (Version::v4, b).tracks[0].measures[0].beats[0].effect;
    const auto v5 = readOneBeat (Version::v500, b).tracks[0].measures[0].beats[0].effect;

    EXPECT_TRUE (v4.vibrato && v4.slapping && v4.rasgueado && v4.hasPickStroke);
    EXPECT_EQ (v4.pickStroke, 1);
    // Without points the bar keeps its type but does not count as a tremolo bar.
    EXPECT_FALSE (v4.tremoloBar);
    EXPECT_EQ (v4.tremoloBarType, 6);
    // Both stroke bytes are set, and the up byte wins in either version. Only its place differs:
    // version 4 takes the second byte, 5, which gives value 8, and version 5 takes the first, 3,
    // which gives 32.
    EXPECT_EQ (v4.strokeDirection, 1);     // version 4: down 3, up 5
    EXPECT_EQ (v4.strokeValue, 8);
    EXPECT_EQ (v5.strokeDirection, 1);     // version 5: up 3
    EXPECT_EQ (v5.strokeValue, 32);

    Bytes curve;
    // Type 6, depth -50 and two points, each a position, a value and a vibrato byte. Position 60
    // becomes 1200 (times 20) and value -50 becomes -2 (divided by 25).
    curve.u8 (0).u8 (0x04).u8 (6).i32 (-50).i32 (2).i32 (0).i32 (0).u8 (0).i32 (60).i32 (-50).u8 (0);
    BeatPlan bar = quarter ({ fretOn (0, 1) });
    bar.beatEffects = curve.data;
    const auto withCurve = readOneBeat (Version::v4, bar).tracks[0].measures[0].beats[0].effect;
    EXPECT_TRUE (withCurve.tremoloBar);
    EXPECT_EQ (withCurve.tremoloBarValue, -50);
    EXPECT_EQ (withCurve.tremoloBarPoints, (std::vector<QNTabBendPoint> { { 0, 0, false }, { 1200, -2, false } }));
}

TEST (TabGP4Reader, MixTableAllTracksAndLongChord)
{
    BeatPlan b = quarter ({ fretOn (0, 1) });
    Bytes mix;
    // Seven one-byte values and a 32-bit tempo, where -1 means no change. Only volume changes, to
    // 90, so a single duration byte (4) follows, and then the all-tracks bits, of which 0x01
    // stands for volume.
    mix.u8 (-1).u8 (90).u8 (-1).u8 (-1).u8 (-1).u8 (-1).u8 (-1).i32 (-1).u8 (4).u8 (0x01);
    b.mixTable = mix.data;
    Bytes chord;
    chord.u8 (1).zeros (16).fixed ("G", 22).zeros (4).i32 (3);
    // The file holds seven frets whatever the track has. The model keeps one per string, so the
    // seventh entry is missing from the expected list.
    for (int f : { 3, 0, 0, 0, 2, 3, -1 })
        chord.i32 (f);
    chord.zeros (32);
    b.chord = chord.data;

    const auto song = readOneBeat (Version::v4, b);
    const auto& beat = song.tracks[0].measures[0].beats[0];
    EXPECT_TRUE (beat.mixTableChange.hasAllTracksFlags);
    EXPECT_TRUE (beat.mixTableChange.volume.allTracks);
    EXPECT_FALSE (beat.mixTableChange.balance.allTracks);
    EXPECT_EQ (beat.mixTableChange.volume.duration, 4);
    EXPECT_TRUE (beat.mixTableChange.hideTempo);
    EXPECT_EQ (song.tracks[0].measures[0].header.tempo, 120);
    EXPECT_EQ (beat.effect.chord.frets, (std::vector<int> { 3, 0, 0, 0, 2, 3 }));
    EXPECT_EQ (beat.effect.chord.firstFret, 3);
}

//==============================================================================
TEST (TabGP5Reader, BothLayoutsGiveTheSameSong)
{
    std::vector<HeaderPlan> headers (2);
    headers[0] = HeaderPlan { 4, 4, true };
    headers[1].repeatClose = 3;
    headers[1].alternate = 3;

    for (auto version : { Version::v500, Version::v510 })
    {
        const auto song = readSong (buildFile (version, headers, { TrackPlan {}, TrackPlan {} },
                                               [] (FileWriter& w, int, int) { w.measure (fourQuarters()); }));
        EXPECT_EQ (song.music, juce::String::charToString (1) + "M");
        EXPECT_EQ (song.tempoName, juce::String::charToString (8) + "Moderate");
        EXPECT_EQ (song.pageWidth, 216);
        EXPECT_EQ (song.marginRight, 12);
        EXPECT_EQ (song.marginTop, 13);
        EXPECT_FLOAT_EQ (song.scoreSizeProportion, 0.9f);
        EXPECT_EQ (song.headerFooterFlags, 0x1ff);
        EXPECT_EQ (song.copyrightTemplate, juce::String::charToString (21) + "Copyright %COPYRIGHT%\n"
                                             + juce::String::charToString (19) + "All Rights Reserved");
        EXPECT_EQ (song.hideTempo, version == Version::v500); // 5.10 writes 0: shown
        // The file's count of 3 is expected as 2, one less, while the alternate ending bits pass
        // through unchanged.
        EXPECT_EQ (song.measureHeaders[1].repeatClose, 2);
        EXPECT_EQ (song.measureHeaders[1].alternateEndings, 3);
        ASSERT_EQ (song.tracks.size(), 2u);
        // This is the last beat of the last measure of the last track, so it is right only if
        // everything before it was read at the correct length.
        EXPECT_EQ (song.tracks[1].measures[1].beats[3].voices[0].notes[0].fret, 5);
        EXPECT_EQ (song.tracks[1].width, song.tracks[0].width);
    }
}

TEST (TabGP5Reader, SecondVoice)
{
    const auto song = readSong (buildFile (Version::v510, { HeaderPlan { 4, 4 }, HeaderPlan {} }, { TrackPlan {} },
                                           [] (FileWriter& w, int m, int)
    {
        if (m == 0)
        {
            // Duration -1 is a half note. The two halves of the second voice start together with
            // quarters 0 and 2.
            w.measure (fourQuarters(), { withDuration (-1, { fretOn (5, 0) }), withDuration (-1, { fretOn (5, 3) }) });
        }
        else
        {
            // Duration -2 is a whole note and status 2 marks a rest.
            BeatPlan rest = withDuration (-2, {});
            rest.status = 2;
            w.measure (fourQuarters(), { rest });
        }
    }));

    const auto& m0 = song.tracks[0].measures[0].beats;
    // Second voice notes join the beats that start at the same time, so there are still four
    // beats, and beat 1 has nothing in its second voice.
    ASSERT_EQ (m0.size(), 4u);
    EXPECT_EQ (m0[0].voices[1].duration.value, 2);
    EXPECT_EQ (m0[2].voices[1].notes[0].fret, 3);
    EXPECT_TRUE (m0[1].voices[1].notes.empty());
    EXPECT_EQ (m0[3].x, m0[2].x + 21);

    const auto& m1 = song.tracks[0].measures[1].beats;
    ASSERT_EQ (m1.size(), 4u);
    EXPECT_FALSE (m1[0].voices[1].notRest);
    EXPECT_TRUE (m1[0].voices[0].notRest);
}

TEST (TabGP5Reader, HarmonicFixUpAndGrace)
{
    struct Case { int stringIndex; int fret; int note; int accidental; int octave; int expected; };
    // The three bytes form one value with the octave as hundreds: 4, 0, 1 is 104 and 0, 0, 2 is
    // 200. The same 104 gives 7 or 12 depending on the string, so the fix-up needs to know the
    // note it sits on.
    const Case cases[] = {
        { 2, 2, 4, 0, 1, 7 },    // 104 on string 3 at fret 2: 103 mod 100 = 3
        { 0, 2, 4, 0, 1, 12 },   // the same on string 1
        { 2, 2, 0, 0, 2, 5 },    // 200 or more
        { 2, 2, 5, 0, 0, 5 },    // below 100 stays
    };

    for (const auto& c : cases)
    {
        // Harmonic byte 2 is the artificial one and brings three more bytes in version 5; version
        // 4 packs type and fret into one.
        const std::vector<uint8_t> fx { 0, 0x10, 2, (uint8_t) c.note, (uint8_t) c.accidental, (uint8_t) c.octave };
        const auto song = readOneBeat (Version::v500, noteWithEffects (fx, c.fret, c.stringIndex));
        const auto& e = firstNote (song).effect;
        EXPECT_EQ (e.harmonicType, 1);
        EXPECT_EQ (e.harmonicData, c.expected) << c.stringIndex << " " << c.octave;
    }

    // Transitions 1 to 3 keep their number, 0 comes out as 3, and the out-of-range 9 as 0.
    for (const auto& [transition, expected] : std::vector<std::pair<int, int>> { { 0, 3 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 9, 0 } })
    {
        // A version 5 grace note has five bytes, one more than in version 4; the last one holds
        // flags, here marking the grace note as dead.
        const std::vector<uint8_t> fx { 0x10, 0, 4, 6, (uint8_t) transition, 32, 1 };
        const auto song = readOneBeat (Version::v510, noteWithEffects (fx));
        const auto& e = firstNote (song).effect;
        EXPECT_TRUE (e.grace);
        EXPECT_EQ (e.graceFret, 4);
        EXPECT_EQ (e.graceTransition, expected);
        EXPECT_TRUE (e.graceDead);
    }
}

TEST (TabGP5Reader, ChordNameMixTableAndHeavyAccent)
{
    BeatPlan b;
    NotePlan n = fretOn (0, 2);
    n.extraFlags = 0x02;
    b.notes = { n };
    Bytes chord;
    chord.zeros (17).fixed ("Dsus", 22).zeros (4).i32 (0);
    for (int f : { 2, 3, 2, 0, -1, -1, -1 })
        chord.i32 (f);
    chord.zeros (32);
    b.chord = chord.data;

    for (auto version : { Version::v500, Version::v510 })
    {
        Bytes mix;
        // Instrument 5 is followed by 16 further bytes, then come six unchanged values, the tempo
        // name, tempo 180 and its duration. Version 5.10 adds a hide-tempo byte here and two
        // strings at the end; without them the note behind the mix table would be misread.
        mix.u8 (5).zeros (16).u8 (-1).u8 (-1).u8 (-1).u8 (-1).u8 (-1).u8 (-1).text ("Fast").i32 (180).u8 (0);
        if (version == Version::v510)
            mix.u8 (1);
        mix.u8 (0).u8 (0);
        if (version == Version::v510)
            mix.text ("").text ("");
        b.mixTable = mix.data;

        const auto song = readOneBeat (version, b);
        const auto& beat = song.tracks[0].measures[0].beats[0];
        EXPECT_EQ (beat.effect.chord.name, juce::String::charToString (4) + "Dsus");
        EXPECT_EQ (beat.mixTableChange.tempo, 180);
        EXPECT_EQ (beat.mixTableChange.tempoName, juce::String::charToString (4) + "Fast");
        EXPECT_EQ (beat.mixTableChange.hideTempo, version == Version::v510);
        // A tempo change on the first beat also becomes the tempo of its measure.
        EXPECT_EQ (song.tracks[0].measures[0].header.tempo, 180);
        EXPECT_TRUE (beat.voices[0].notes[0].effect.heavyAccentuated);
        EXPECT_TRUE (beat.notesAccent);
    }
}

TEST (TabGP5Reader, LayoutsOfFilesFromOtherPrograms)
{
    // Time signatures given by one half (beaming bytes follow), flags of every
    // track, a note with its own duration (an 8-byte value), and no byte
    // behind the song's last measure.
    std::vector<HeaderPlan> headers (3);
    headers[0] = HeaderPlan { 4, 4 };
    // The half that is not given carries over from the header before: 4/4 becomes 4/8 here, and
    // then 3/8.
    headers[1].denominator = 8;
    headers[2].numerator = 3;

    TrackPlan twelve;
    twelve.flags = 0x02;
    TrackPlan banjo;
    banjo.flags = 0x04;
    banjo.tuning = { 62, 59, 55, 50, 67 };

    for (auto version : { Version::v500, Version::v510 })
    {
        const auto file = buildFile (version, headers, { twelve, banjo }, [] (FileWriter& w, int, int)
        {
            NotePlan own = fretOn (0, 3);
            own.extraFlags = 0x01;
            // This second note sits right behind the first one's 8-byte duration, so its fret 5
            // and accent show that the value was skipped whole.
            NotePlan accented = fretOn (1, 5);
            accented.extraFlags = 0x40;
            w.measure ({ quarter ({ own, accented }), quarter ({ fretOn (2, 7) }) }, { withDuration (-1, { fretOn (3, 2) }) });
        });

        const auto song = readSong (file);
        ASSERT_EQ (song.measureHeaders.size(), 3u);
        EXPECT_EQ (song.measureHeaders[1].timeSignature.numerator, 4);
        EXPECT_EQ (song.measureHeaders[1].timeSignature.denominator.value, 8);
        EXPECT_EQ (song.measureHeaders[2].timeSignature.numerator, 3);
        EXPECT_EQ (song.measureHeaders[2].timeSignature.denominator.value, 8);

        ASSERT_EQ (song.tracks.size(), 2u);
        EXPECT_TRUE (song.tracks[0].twelveString) << versionText (version);
        EXPECT_FALSE (song.tracks[0].banjo);
        EXPECT_TRUE (song.tracks[1].banjo) << versionText (version);
        EXPECT_EQ (song.tracks[1].strings.size(), 5u);

        for (const auto& track : song.tracks)
        {
            ASSERT_EQ (track.measures.size(), 3u);
            const auto& last = track.measures[2].beats;
            // The second voice's half note starts with the first quarter and adds no beat of its
            // own.
            ASSERT_EQ (last.size(), 2u);
            ASSERT_EQ (last[0].voices[0].notes.size(), 2u);
            EXPECT_EQ (last[0].voices[0].notes[0].fret, 3);
            EXPECT_EQ (last[0].voices[0].notes[1].fret, 5);
            EXPECT_TRUE (last[0].voices[0].notes[1].effect.accentuated);
            EXPECT_EQ (last[1].voices[0].notes[0].fret, 7);
            EXPECT_EQ (last[0].voices[1].notes[0].fret, 2);
        }

        // A file that still carries the byte behind its last measure loads the same.
        auto withTail = file;
        withTail.push_back (0);
        EXPECT_EQ (readSong (withTail).tracks[1].measures[2].beats[1].voices[0].notes[0].fret, 7);
    }
}
