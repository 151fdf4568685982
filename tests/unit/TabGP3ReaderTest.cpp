/*
 * Writes small tab files in memory, reads them back and compares the resulting song with what was
 * planned. Most tests describe headers, tracks and beats as plans, which a file writer turns into
 * bytes; sections with a layout of their own are spelled out byte by byte. Since the fields follow
 * each other without gaps, a field read with the wrong size shows up as wrong values further on.
 * The later tests feed damaged counts, shortened files and odd text, and expect a load error or a
 * well-formed string.
 */
#include "TabTestSupport.h"

#include <gtest/gtest.h>

using namespace tabtest;

namespace
{
    // The second plan gives no signature of its own, so its measure is expected to carry on with
    // 4/4.
    const std::vector<HeaderPlan> twoFourFour { HeaderPlan { 4, 4 }, HeaderPlan {} };

    // Gives every measure of every track the same four quarters, so that a test can vary just the
    // version, the headers or the tracks.
    std::vector<uint8_t> simpleFile (Version version, const std::vector<HeaderPlan>& headers = twoFourFour,
                                     std::vector<TrackPlan> tracks = { TrackPlan {} })
    {
        return buildFile (version, headers, tracks, [] (FileWriter& w, int, int) { w.measure (fourQuarters()); });
    }
}

TEST (TabGP3Reader, SongFieldsTicksAndLayout)
{
    SongPlan plan;
    plan.tempo = 96;
    plan.tripletFeel = 1;
    const auto file = buildFile (Version::v3, twoFourFour, { TrackPlan {} },
                                 [] (FileWriter& w, int, int) { w.measure (fourQuarters()); }, plan);
    const auto song = readSong (file);

    // Strings keep their length byte as the first character: 4 stands before "Test" and 6 before
    // "Guitar". Comparisons with the bare text would fail.
    EXPECT_EQ (song.title, juce::String::charToString (4) + "Test");
    EXPECT_EQ (song.artist, juce::String::charToString (4) + "Band");
    EXPECT_EQ (song.music, song.words);
    EXPECT_EQ (song.tempo, 96);
    EXPECT_FALSE (song.hideTempo);
    EXPECT_EQ (song.tripletFeel, 1);

    ASSERT_EQ (song.measureHeaders.size(), 2u);
    EXPECT_EQ (song.measureHeaders[0].start, 960);
    // Ticks start at 960 and a quarter lasts 960, so the second 4/4 measure starts at 960 + 4 *
    // 960 = 4800.
    EXPECT_EQ (song.measureHeaders[1].start, 4800);
    EXPECT_EQ (song.measureHeaders[1].timeSignature.numerator, 4);
    EXPECT_EQ (song.measureHeaders[1].tempo, 96);
    EXPECT_EQ (song.measureHeaders[1].tripletFeel, 1);

    ASSERT_EQ (song.tracks.size(), 1u);
    const auto& track = song.tracks[0];
    EXPECT_EQ (track.number, 1);
    EXPECT_EQ (track.name, juce::String::charToString (6) + "Guitar");
    ASSERT_EQ (track.strings.size(), 6u);
    EXPECT_EQ (track.strings[0], (QNTabString { 1, 64 }));
    EXPECT_EQ (track.strings[5], (QNTabString { 6, 40 }));
    EXPECT_EQ ((uint32_t) track.color, 0xffff0000u);
    EXPECT_EQ (track.channel.volume, 100);
    EXPECT_TRUE (track.isPlayable());

    // Quarters are 960 ticks and 21 units of width apart. The first beat stands at 51, leaving
    // room for the signature, and the last one ends at 114 + 21 = 135, where the second measure
    // begins.
    const std::vector<int> starts { 960, 1920, 2880, 3840 };
    const std::vector<int> xs { 51, 72, 93, 114 };
    ASSERT_EQ (track.measures.size(), 2u);
    EXPECT_EQ (track.measures[0].x, 8);

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (track.measures[0].beats[i].start, starts[i]);
        EXPECT_EQ (track.measures[0].beats[i].x, xs[i]);
    }

    EXPECT_EQ (track.measures[1].beats[0].start, 4800);
    EXPECT_EQ (track.measures[1].x, 135);
    EXPECT_EQ (track.measures[1].beats[0].x, 155); // same signature: + 20
    // Four quarters after the first beat of the last measure, then the closing margin of 8 + 3.
    EXPECT_EQ (track.width, 155 + 4 * 21 + 8 + 3);

    const auto& note = track.measures[0].beats[1].voices[0].notes[0];
    EXPECT_EQ (note.string, 1);
    EXPECT_EQ (note.fret, 2);
    EXPECT_EQ (note.velocity, 95);
}

TEST (TabGP3Reader, TiesRepeatsAndAlternateEndings)
{
    std::vector<HeaderPlan> headers (4);
    headers[0].numerator = 4;
    headers[0].denominator = 4;
    headers[0].repeatOpen = true;
    headers[1].alternate = 1;
    headers[1].repeatClose = 1;
    headers[2].alternate = 1;
    headers[3].marker = "Verse";
    headers[3].doubleBar = true;

    const auto file = buildFile (Version::v3, headers, { TrackPlan {} }, [] (FileWriter& w, int m, int)
    {
        if (m != 0)
        {
            w.measure (fourQuarters());
            return;
        }

        // Type 2 marks a tie. The fret 99 written with it must not survive: a tied note takes its
        // fret from the earlier note on the same string. String index 1 has no earlier note, so
        // the second tie has nothing to refer to.
        NotePlan tied = fretOn (0, 99);
        tied.type = 2;
        NotePlan orphan = fretOn (1, 99);
        orphan.type = 2;
        w.measure ({ quarter ({ fretOn (0, 5), fretOn (2, 7) }), quarter ({ tied, orphan }),
                     quarter ({ fretOn (0, 1) }), quarter ({ fretOn (0, 1) }) });
    });

    const auto song = readSong (file);
    EXPECT_TRUE (song.measureHeaders[0].repeatOpen);
    EXPECT_EQ (song.measureHeaders[1].alternateEndings, 1);
    EXPECT_EQ (song.measureHeaders[1].repeatClose, 1);
    // Both headers write 1, but the first ending is already taken within this repeat, so the
    // second one becomes 2.
    EXPECT_EQ (song.measureHeaders[2].alternateEndings, 2);
    EXPECT_EQ (song.measureHeaders[3].marker, juce::String::charToString (5) + "Verse");
    EXPECT_EQ ((uint32_t) song.measureHeaders[3].markerColor, 0xff0a141eu);
    EXPECT_TRUE (song.measureHeaders[3].doubleBar);

    const auto& beats = song.tracks[0].measures[0].beats;
    const auto& origin = beats[0].voices[0].notes[0];
    const auto& tied = beats[1].voices[0].notes[0];
    const auto& orphan = beats[1].voices[0].notes[1];
    EXPECT_TRUE (origin.tieOrigin);
    EXPECT_FALSE (beats[0].voices[0].notes[1].tieOrigin);
    EXPECT_TRUE (tied.tie);
    EXPECT_EQ (tied.fret, 5);
    // The origin is kept as indices of measure, beat and note, so the link doesn't depend on note
    // addresses. Without an origin they are -1 and the fret falls back to 0.
    EXPECT_EQ (tied.tieMeasure, 0);
    EXPECT_EQ (tied.tieBeat, 0);
    EXPECT_EQ (tied.tieNote, 0);
    EXPECT_EQ (beats[1].notesTied, 1);
    EXPECT_EQ (orphan.fret, 0);
    EXPECT_EQ (orphan.tieMeasure, -1);
    EXPECT_EQ (orphan.tieNote, -1);

    // the repeat sign closing measure 2 widens it
    const auto& measures = song.tracks[0].measures;
    EXPECT_EQ (measures[0].beats[0].x, 56);
    EXPECT_EQ (measures[2].x, measures[1].beats[3].x + 21 + 8);
}

TEST (TabGP3Reader, BeatSectionsOfVersion3)
{
    const auto file = buildFile (Version::v3, { HeaderPlan { 4, 4 } }, { TrackPlan {} }, [] (FileWriter& w, int, int)
    {
        // The chord is written as a name, a first fret of 1 and six frets. The name has to be read
        // to reach the frets, but is expected to be dropped.
        BeatPlan chordBeat = quarter ({ fretOn (0, 0) });
        Bytes chord;
        chord.u8 (0).text ("Am").i32 (1);
        for (int f : { 0, 1, 2, 2, 0, -1 })
            chord.i32 (f);
        chordBeat.chord = chord.data;
        chordBeat.text = "hi";

        BeatPlan stroke = quarter ({ fretOn (0, 0) });
        Bytes fx;
        // The flags decide which fields follow. The values come in a fixed order, not in the order
        // of the flags in this expression: the zero byte and the amount for the bar, then two
        // stroke bytes. Vibrato, fade and harmonic add no bytes.
        fx.u8 (0x02 | 0x10 | 0x20 | 0x40 | 0x08).u8 (0).i32 (-100).u8 (5).u8 (4); // vibrato, fade, bar (amount only), stroke, artificial
        stroke.beatEffects = fx.data;

        BeatPlan mix = quarter ({});
        Bytes m;
        // In a mix table -1 means no change. A duration follows for the changed balance (2) and
        // the tempo (3), but not for the instrument or for the values left at -1. One duration too
        // many would shift all that comes after.
        m.u8 (30).u8 (-1).u8 (20).u8 (-1).u8 (-1).u8 (-1).u8 (-1).i32 (140).u8 (2).u8 (3);
        mix.mixTable = m.data;

        NotePlan bent = fretOn (0, 3);
        Bytes nfx;
        // The flags announce a bend, a slide and a grace note. The bend has a type, a value and
        // two points, each made of position, value and a vibrato byte.
        nfx.u8 (0x01 | 0x04 | 0x10).u8 (1).i32 (50).i32 (2).i32 (0).i32 (0).u8 (0).i32 (60).i32 (101).u8 (1);
        nfx.u8 (255).u8 (6).u8 (7).u8 (32); // grace: dead fret, dynamic, bad transition, duration
        bent.effects = nfx.data;
        bent.dynamic = 2;

        w.measure ({ chordBeat, stroke, mix, quarter ({ bent }) });
    });

    const auto song = readSong (file);
    const auto& beats = song.tracks[0].measures[0].beats;

    EXPECT_EQ (beats[0].text, juce::String::charToString (2) + "hi");
    EXPECT_EQ (beats[0].effect.chord.firstFret, 1);
    EXPECT_EQ (beats[0].effect.chord.frets, (std::vector<int> { 0, 1, 2, 2, 0, -1 }));
    EXPECT_TRUE (beats[0].effect.chord.name.isEmpty());

    const auto& fx = beats[1].effect;
    EXPECT_TRUE (fx.vibrato);
    EXPECT_TRUE (fx.fadeIn);
    EXPECT_TRUE (fx.tremoloBar);
    EXPECT_EQ (fx.tremoloBarType, 0);
    EXPECT_EQ (fx.tremoloBarValue, -100);
    // The amount is divided by 25, so -100 becomes -4. It is reached halfway, at 600 of 1200, and
    // released by the end.
    EXPECT_EQ (fx.tremoloBarPoints, (std::vector<QNTabBendPoint> { { 0, 0, false }, { 600, -4, false }, { 1200, 0, false } }));
    EXPECT_EQ (fx.strokeDirection, 1); // both stroke bytes positive: up
    EXPECT_EQ (fx.strokeValue, 16);
    const auto& harmonicNote = beats[1].voices[0].notes[0];
    // The harmonic is flagged on the beat in this version, but ends up on the beat's note.
    EXPECT_TRUE (harmonicNote.effect.harmonic);
    EXPECT_EQ (harmonicNote.effect.harmonicType, 1);
    EXPECT_EQ (harmonicNote.effect.harmonicData, 12);

    const auto& mix = beats[2].mixTableChange;
    EXPECT_EQ (mix.instrument.value, 30);
    EXPECT_EQ (mix.volume.value, -1);
    EXPECT_EQ (mix.balance.duration, 2);
    EXPECT_EQ (mix.tempo, 140);
    EXPECT_EQ (mix.tempoDuration, 3);
    EXPECT_FALSE (mix.hideTempo);
    EXPECT_FALSE (mix.hasAllTracksFlags);
    EXPECT_EQ (song.tracks[0].measures[0].header.tempo, 140);
    EXPECT_EQ (song.measureHeaders[0].tempo, 120); // the shared header keeps the song tempo

    const auto& note = beats[3].voices[0].notes[0];
    // Dynamic 2 gives 16 * 2 - 1 = 31. The grace note below follows the same rule: 6 gives 95.
    EXPECT_EQ (note.velocity, 31);
    EXPECT_TRUE (note.effect.slide);
    EXPECT_EQ (note.effect.slideType, 0);
    EXPECT_TRUE (note.effect.bend);
    EXPECT_EQ (note.effect.bendValue, 50);
    // Positions run from 0 to 60 in the file and from 0 to 1200 in the song, so 60 becomes 1200.
    // The value 101 divided by 25 is cut to 4.
    EXPECT_EQ (note.effect.bendPoints, (std::vector<QNTabBendPoint> { { 0, 0, false }, { 1200, 4, true } }));
    EXPECT_TRUE (note.effect.grace);
    EXPECT_TRUE (note.effect.graceDead);
    EXPECT_EQ (note.effect.graceVelocity, 95);
    // The file holds 7, which is no known transition, so it is read as 0 instead of failing the
    // load.
    EXPECT_EQ (note.effect.graceTransition, 0);
    EXPECT_EQ (note.effect.graceDuration, 32);
    EXPECT_TRUE (beats[3].notesBend);
    EXPECT_EQ (beats[3].x, beats[2].x + 21);
    // The bend widens the last beat by 6, on top of the 21 for a quarter.
    EXPECT_EQ (song.tracks[0].width, beats[3].x + 21 + 6 + 8 + 3);
}

TEST (TabGP3Reader, NoteOnMissingStringIsReadAndDropped)
{
    const auto file = buildFile (Version::v3, { HeaderPlan { 4, 4 } }, { TrackPlan {} }, [] (FileWriter& w, int, int)
    {
        // String indices count from 0, so 6 is one beyond a six-string track. The note's bytes
        // still have to be consumed, or the next beat would start in the middle of them; that
        // beat's fret 4 on string 6 shows that the position is right.
        w.measure ({ quarter ({ fretOn (0, 1), fretOn (6, 3) }), quarter ({ fretOn (5, 4) }),
                     quarter ({ fretOn (0, 1) }), quarter ({ fretOn (0, 1) }) });
    });

    const auto song = readSong (file);
    const auto& beats = song.tracks[0].measures[0].beats;
    ASSERT_EQ (beats.size(), 4u);
    ASSERT_EQ (beats[0].voices[0].notes.size(), 1u);
    EXPECT_EQ (beats[1].voices[0].notes[0].string, 6);
    EXPECT_EQ (beats[1].voices[0].notes[0].fret, 4);
}

TEST (TabGP3Reader, FretLimitsByTrackKind)
{
    struct Case { int flags; int fretCount; int fret; bool loads; };
    // The declared fret count doesn't limit a note: fret 99 loads on a track of 21 frets. The
    // cases that fail lie above 100 or below zero.
    const Case cases[] = {
        { 0, 24, 24, true },
        { 0, 24, 27, true },    // above the fret count of a guitar: kept as written
        { 0, 21, 99, true },
        { 4, 24, 30, true },    // banjo
        { 1, 24, 30, true },    // drums
        { 0, 30, 30, true },    // a guitar that declares 30 frets
        { 4, 24, 101, false },  // above 100 on any track
        { 0, 24, -2, false },
    };

    for (const auto& c : cases)
    {
        TrackPlan track;
        track.flags = c.flags;
        track.fretCount = c.fretCount;
        const auto file = buildFile (Version::v3, { HeaderPlan { 1, 4 } }, { track },
                                     [&] (FileWriter& w, int, int) { w.measure ({ quarter ({ fretOn (0, c.fret) }) }); });

        if (c.loads)
            EXPECT_EQ (readSong (file).tracks[0].measures[0].beats[0].voices[0].notes[0].fret, c.fret);
        else
            EXPECT_THROW (readSong (file), QNTabLoadError) << c.fret;
    }
}

TEST (TabGP3Reader, DamagedFilesFailCleanly)
{
    // Duration bytes out of range, a measure of 501 beats.
    for (int durationByte : { -4, -3, 7 })
    {
        // The measure is 1/4 long and holds a single beat, so the duration byte is the one thing
        // that changes between the runs.
        const auto file = buildFile (Version::v3, { HeaderPlan { 1, 4 } }, { TrackPlan {} },
                                     [&] (FileWriter& w, int, int) { w.measure ({ withDuration (durationByte, { fretOn (0, 1) }) }); });
        EXPECT_THROW (readSong (file), QNTabLoadError) << durationByte;
    }

    const auto tooMany = buildFile (Version::v3, { HeaderPlan { 4, 4 } }, { TrackPlan {} },
                                    [] (FileWriter& w, int, int) { w.measure (std::vector<BeatPlan> (501, quarter ({}))); });
    EXPECT_THROW (readSong (tooMany), QNTabLoadError);

    // Counts far beyond the bytes that remain fail before anything is allocated for them.
    for (const auto& [measures, tracks] : std::vector<std::pair<int, int>> { { 0x7fffffff, 1 }, { 1, 0x7fffffff }, { 65536, 65536 }, { -1, 1 } })
    {
        // Only 64 bytes follow the song head. In the case 65536 by 65536 the product is 2^32,
        // which wraps to 0 in 32 bits, so a check on a 32-bit product would let it through.
        FileWriter w (Version::v3);
        w.songHead ({}, measures, tracks);
        w.zeros (64);
        EXPECT_THROW (readSong (w.data), QNTabLoadError);
    }

    // Every cut of a valid file is a load error at a byte within the cut
    // file, never a crash or a partial song.
    for (auto version : { Version::v3, Version::v4, Version::v500, Version::v510 })
    {
        for (const auto& file : { simpleFile (version, twoFourFour, { TrackPlan {}, TrackPlan {} }), mixedSong (version, 2, 3) })
        {
            // The whole file has to load first; otherwise the failures below would say nothing
            // about the cut.
            ASSERT_NO_THROW (readSong (file)) << versionText (version);

            // Tries every length from 0 to one byte short of the file. The work grows with the
            // square of the size, so the sample songs should stay small.
            for (size_t cut = 0; cut < file.size(); ++cut)
            {
                const auto result = QNTabLoader::loadFromMemory (file.data(), cut, "cut.gp");
                ASSERT_FALSE (result.wasOk()) << versionText (version) << " " << cut;

                // Shorter cuts end inside the version header, where no position is checked. Beyond
                // it the position counts from the start of the file, header included, and may
                // equal the cut when the reader ran out of bytes.
                if (cut >= QNTabLoader::headerSize)
                {
                    EXPECT_GE (result.errorPosition, (int64_t) QNTabLoader::headerSize) << cut;
                    EXPECT_LE (result.errorPosition, (int64_t) cut) << cut;
                    EXPECT_TRUE (result.error.contains ("at byte " + juce::String (result.errorPosition))) << result.error;
                }
            }
        }
    }
}

TEST (TabGP3Reader, FixedTextFieldsEndAtTheirLength)
{
    // A short name written over a longer one leaves its tail behind.
    TrackPlan red;
    // The field then holds "Redtar 1" behind a length byte of 3, and only the first three
    // characters belong to the name.
    red.name = "Red";
    red.staleName = "Guitar 1";
    TrackPlan empty;
    empty.name = "";
    empty.staleName = "Old";

    for (auto version : { Version::v3, Version::v4, Version::v500, Version::v510 })
    {
        const auto song = readSong (simpleFile (version, twoFourFour, { red, empty }));
        EXPECT_EQ (song.tracks[0].name, juce::String::charToString (3) + "Red") << versionText (version);
        // A length of 0 gives an empty string, without the length character that stands before
        // other names.
        EXPECT_TRUE (song.tracks[1].name.isEmpty()) << versionText (version);
    }

    // A length byte beyond the field reads up to the field's end.
    Bytes field;
    // The field size given to readFixedText includes the length byte: 4 covers it and "abc". The
    // 200 is kept as one character, though it promises more than the field has.
    field.u8 (200).chars ("abc");
    QNTabByteReader in (field.data.data(), field.size());
    EXPECT_EQ (in.readFixedText (4), juce::String::charToString (200) + "abc");
    EXPECT_TRUE (in.isExhausted());
}

TEST (TabGP3Reader, TextSpelledLongerThanItsCharactersNeedIsKeptInItsShortestForm)
{
    // A version header whose slashes take four bytes each: JUCE accepts it as
    // UTF-8, but the copies it sizes by characters (the loader's look for the
    // header's start among them) would be written past their end.
    Bytes header;
    // Each group of four bytes decodes to 0x2f, a slash, which needs just one byte. With the
    // length byte, the F and the x, the field is 1 + 1 + 7 * 4 + 1 = 31 bytes long.
    header.u8 (30).chars ("F");
    for (int i = 0; i < 7; ++i)
        header.u8 (0xf0).u8 (0x80).u8 (0x80).u8 (0xaf);
    header.chars ("x");

    QNTabByteReader in (header.data.data(), header.size());
    const auto text = in.readFixedText (31);
    EXPECT_EQ (text, juce::String::charToString (30) + "F///////x");
    // All ten characters are ASCII, so byte count and character count agree only when each slash
    // has shrunk to one byte.
    EXPECT_EQ (std::strlen (text.toRawUTF8()), (size_t) text.length());

    const auto result = QNTabLoader::loadFromMemory (header.data.data(), header.size(), "f.gp5");
    // The repaired text is still no known version, so the loader has to answer with an error
    // message.
    EXPECT_FALSE (result.wasOk());
    EXPECT_FALSE (result.error.isEmpty());

    // Text already in its shortest form is read byte for byte.
    Bytes plain;
    // The text takes 12 bytes: four letters and a space would miss the two-byte and four-byte
    // characters among them. The literal is split before the e, because e is a hex digit and would
    // be taken into the escape \x9f.
    plain.u8 (12).chars ("Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x8e\xb8");
    QNTabByteReader plainIn (plain.data.data(), plain.size());
    EXPECT_EQ (plainIn.readFixedText (plain.size()).toStdString(), std::string ("\x0c" "Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x8e\xb8"));
}
