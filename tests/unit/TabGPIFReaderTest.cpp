/*
 * Checks how GPIF score XML is turned into the song model. ScoreBuilder assembles the documents:
 * rhythms, notes, beats and voices return ids that the next level up refers to, so a score is
 * built from the inside out, with bars added in playing order and, within a master bar, track by
 * track. parse passes the text to QNGPXReader::parseSong, and the tests then look at single
 * fields, at the links between measures and at the layout. Damaged documents must come out without
 * a playable track, and the last test compares a GPIF score with the same music read from a
 * version 3 file.
 */
#include "TabTestSupport.h"

#include "tab/QNGPXReader.h"

#include <gtest/gtest.h>

using namespace tabtest;

namespace
{
    // The reader gets the UTF-8 bytes without a terminating zero. Nothing is reported from here: a
    // document that was refused shows up as a song without tracks.
    QNTabSong parse (const juce::String& xml)
    {
        QNTabSong song;
        const juce::MemoryBlock block (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        QNGPXReader::parseSong (song, block);
        return song;
    }

    /** One 4/4 guitar track with one measure whose beats are given as (rhythm, notes, more). */
    struct OneMeasure
    {
        // Must stay declared before quarter, whose initialiser already adds a rhythm to it.
        ScoreBuilder b;
        int quarter = b.rhythm ("Quarter");
        std::vector<int> beatIds;

        OneMeasure() { b.track (0); b.masterBar ("4/4"); }

        void add (int beatId) { beatIds.push_back (beatId); }

        // Closes the collected beats into one voice and one bar and then parses. Call it once,
        // after the last add: another call would append a second bar.
        QNTabSong read()
        {
            b.bar (b.voice (beatIds));
            return parse (b.document());
        }
    };
}

TEST (TabGPIFReader, ScoreMasterTrackAndTracks)
{
    ScoreBuilder b;
    b.score = "<Title>" + ScoreBuilder::cdata ("Song") + "</Title><SubTitle>Sub</SubTitle><Artist>" + ScoreBuilder::cdata ("Band")
            + "</Artist><Music>Mu</Music><Tabber>" + ScoreBuilder::cdata ("") + "</Tabber><Unknown>x</Unknown>";
    // Both changes sit at the start of the song, and the later one in the document wins, hence 90
    // below.
    b.tempo ("120");
    b.tempo ("90");
    b.track (3, "40 45 50 55 59 64", "e-gtr6", "<Properties />");
    // The pitches are separated by a newline, a tab and a trailing blank, and must still give
    // three strings. The property without a name carries fret 7, which must not replace the capo
    // at 2.
    b.tracks << "<Track id=\"4\"><Instrument ref=\"Bass-GS\" /><GeneralMidi table=\"Percussion\" />"
                "<Properties><Property name=\"Tuning\"><Pitches>38\n43\t48 </Pitches></Property>"
                "<Property name=\"CapoFret\"><Fret>2</Fret></Property><Property><Fret>7</Fret></Property></Properties></Track>";
    const auto song = parse (b.document());

    // The title is expected with a "t" in front, the artist without, although both are written as
    // CDATA. The prefix thus belongs to the field; section markers and beat texts below carry it
    // too.
    EXPECT_EQ (song.title, "tSong");
    EXPECT_EQ (song.subtitle, "Sub");
    EXPECT_EQ (song.artist, "Band");
    EXPECT_EQ (song.music, "Mu");
    EXPECT_TRUE (song.tabAuthor.isEmpty());
    EXPECT_EQ (song.tempo, 90);
    EXPECT_EQ (song.key, 0);
    EXPECT_EQ (song.pageWidth, 210);

    ASSERT_EQ (song.tracks.size(), 2u);
    EXPECT_EQ (song.tracks[0].number, 3);
    // The document lists pitches from the lowest string up, while the model numbers strings from
    // the highest down, so 64 becomes string 1.
    EXPECT_EQ (song.tracks[0].strings, (std::vector<QNTabString> { { 1, 64 }, { 2, 59 }, { 3, 55 }, { 4, 50 }, { 5, 45 }, { 6, 40 } }));
    EXPECT_FALSE (song.tracks[0].gsInstrument);
    EXPECT_FALSE (song.tracks[0].percussion);
    EXPECT_TRUE (song.tracks[1].gsInstrument);
    EXPECT_TRUE (song.tracks[1].percussion);
    EXPECT_EQ (song.tracks[1].capo, 2);
    EXPECT_EQ (song.tracks[1].strings, (std::vector<QNTabString> { { 1, 48 }, { 2, 43 }, { 3, 38 } }));

    ScoreBuilder fractional;
    // The value holds two numbers; only the first counts, and its fraction is cut off.
    fractional.tempo ("120.5 2");
    EXPECT_EQ (parse (fractional.document()).tempo, 120);

    // With the element renamed, the tempo has no MasterTrack to be found in and stays 0.
    auto noMaster = fractional.document().replace ("MasterTrack", "Other");
    EXPECT_EQ (parse (noMaster).tempo, 0);
}

TEST (TabGPIFReader, TempoChangesReachTheirMeasures)
{
    // Written out of time order: the song's tempo is the one at its start,
    // not the last one in the document.
    ScoreBuilder b;
    // The arguments are value, bar counted from 0, and position within the bar. 140 covers
    // measures 2 and 3, 160 comes halfway through bar 3 and so waits for measure 4, and of the two
    // changes at bar 5 the later one, 75, wins.
    b.tempo ("140 2", 2);
    b.tempo ("160", 3, "0.5");
    b.tempo ("100 2", 0);
    b.tempo ("70", 5);
    b.tempo ("75", 5);
    b.track (0);
    const int q = b.rhythm ("Whole");

    for (int m = 0; m < 6; ++m)
    {
        b.masterBar ("4/4");
        b.bar (b.voice ({ b.beat (q, { b.note (5, m) }) }));
    }

    const auto song = parse (b.document());
    EXPECT_EQ (song.tempo, 100);

    const int expected[] = { 100, 100, 140, 140, 160, 75 }; // a change inside a bar holds from the next bar
    ASSERT_EQ (song.measureHeaders.size(), 6u);
    ASSERT_EQ (song.tracks[0].measures.size(), 6u);

    for (size_t m = 0; m < 6; ++m)
    {
        EXPECT_EQ (song.measureHeaders[m].tempo, expected[m]) << m;
        // The tempo has to reach the header held by each track measure as well as the song's own
        // list.
        EXPECT_EQ (song.tracks[0].measures[m].header.tempo, expected[m]) << m;
    }
}

TEST (TabGPIFReader, MasterBars)
{
    ScoreBuilder b;
    // The count gives the number of passes, so 3 means two repeats after the first. "True" with a
    // capital letter must be accepted too.
    b.masterBar ("3/4", "<Repeat start=\"true\" end=\"True\" count=\"3\" /><TripletFeel>Triplet8th</TripletFeel>");
    b.masterBar ("12/8", "<Repeat start=\"false\" end=\"true\" /><AlternateEndings>1 3</AlternateEndings>"
                         "<Section><Letter>A</Letter><Text>" + ScoreBuilder::cdata ("Verse") + "</Text></Section>"
                         "<TripletFeel>Triplet16th</TripletFeel>");
    b.masterBar ("4/4", "<Section><Text></Text></Section><TripletFeel>NoTripletFeel</TripletFeel>");
    const auto song = parse (b.document());

    ASSERT_EQ (song.measureHeaders.size(), 3u);
    const auto& h0 = song.measureHeaders[0];
    EXPECT_EQ (h0.number, 1);
    EXPECT_EQ (h0.timeSignature.numerator, 3);
    EXPECT_EQ (h0.timeSignature.denominator.value, 4);
    EXPECT_TRUE (h0.repeatOpen);
    EXPECT_EQ (h0.repeatClose, 2);
    EXPECT_EQ (h0.tripletFeel, 1);
    EXPECT_EQ (h0.tempo, 0);

    const auto& h1 = song.measureHeaders[1];
    EXPECT_EQ (h1.number, 2);
    EXPECT_EQ (h1.timeSignature.numerator, 12);
    EXPECT_EQ (h1.timeSignature.denominator.value, 8);
    EXPECT_FALSE (h1.repeatOpen);
    // A closing repeat without a count gives -1, which is one less than nothing.
    EXPECT_EQ (h1.repeatClose, -1);
    // Endings become bits: ending 1 is bit 0 and ending 3 is bit 2, so "1 3" is 1 + 4 = 5.
    EXPECT_EQ (h1.alternateEndings, 5);
    EXPECT_EQ (h1.marker, "tVerse");
    EXPECT_EQ (h1.tripletFeel, 2);

    // An empty section text still leaves a marker that consists of the prefix alone.
    EXPECT_EQ (song.measureHeaders[2].marker, "t");
    EXPECT_EQ (song.measureHeaders[2].tripletFeel, 0);

    // Start ticks follow the measure lengths, as in files of the other format.
    EXPECT_EQ (h0.start, 960);
    // The song starts at tick 960 and a quarter lasts 960 ticks: 3/4 takes 3 x 960 = 2880, 12/8
    // takes 12 x 480 = 5760.
    EXPECT_EQ (h1.start, 960 + 2880);
    EXPECT_EQ (song.measureHeaders[2].start, 960 + 2880 + 5760);
}

TEST (TabGPIFReader, BarsAreDealtToTracks)
{
    ScoreBuilder b;
    b.track (0);
    b.track (1, "40 45 50 55 59 64", "piano-gs");
    b.masterBar ("4/4");
    b.masterBar ("4/4");
    const int q = b.rhythm ("Quarter");
    for (int i = 0; i < 6; ++i)
        b.bar (b.voice ({ b.beat (q, { b.note (0, i) }) }));   // bars A to F, voices 0 to 5

    const auto song = parse (b.document());
    ASSERT_EQ (song.tracks[0].measures.size(), 2u);
    // The "-gs" track takes two bars for each master bar. One master bar therefore uses three
    // bars, A to C and then D to F, which leaves bars 0 and 3 to the first track and the other
    // four to the second.
    ASSERT_EQ (song.tracks[1].measures.size(), 4u);
    EXPECT_EQ (song.tracks[0].measures[0].sourceId, 0);
    EXPECT_EQ (song.tracks[0].measures[1].sourceId, 3);
    EXPECT_EQ (song.tracks[1].measures[3].sourceId, 5);
    EXPECT_EQ (song.tracks[0].measures[1].beats[0].voices[0].notes[0].fret, 3);

    // The "-gs" track is not laid out and takes no headers.
    EXPECT_EQ (song.tracks[1].width, 0);
    EXPECT_EQ (song.tracks[1].measures[0].header.timeSignature.denominator.value, 1);
    EXPECT_EQ (song.tracks[1].measures[0].beats[0].x, 0);

    // A bar whose voices are all -1 keeps its place as an empty measure.
    ScoreBuilder gaps;
    gaps.track (0);
    gaps.track (1);
    gaps.masterBar ("4/4");
    gaps.masterBar ("4/4");
    const int r = gaps.rhythm ("Quarter");
    gaps.bars << "<Bar><Voices>-1 -1 -1 -1</Voices></Bar>";
    // With two tracks, the gap is measure 0 of the first track, and this bar with fret 1 is
    // measure 0 of the second. If the gap were skipped, every later bar would move to the wrong
    // track.
    gaps.bar (gaps.voice ({ gaps.beat (r, { gaps.note (0, 1) }) }));
    gaps.bar (gaps.voice ({ gaps.beat (r, { gaps.note (0, 2) }) }));
    gaps.bar (gaps.voice ({ gaps.beat (r, { gaps.note (0, 3) }) }));
    const auto withGaps = parse (gaps.document());
    ASSERT_EQ (withGaps.tracks[0].measures.size(), 2u);
    EXPECT_TRUE (withGaps.tracks[0].measures[0].beats.empty());
    EXPECT_EQ (withGaps.tracks[0].measures[1].beats[0].voices[0].notes[0].fret, 2);
    EXPECT_EQ (withGaps.tracks[1].measures[0].beats[0].voices[0].notes[0].fret, 1);
}

TEST (TabGPIFReader, RhythmsAndBeats)
{
    OneMeasure m;
    auto& b = m.b;
    const int triplet = b.rhythm ("Eighth", 3, 2);
    const int doubleDot = b.rhythm ("Quarter", 0, 0, 2);
    const int broken = b.rhythm ("Odd", 0, 0);
    // Written by hand to get a tuplet element without numbers. A beat below refers to it by its
    // id, 9.
    b.rhythms << "<Rhythm id=\"9\"><NoteValue>16th</NoteValue><PrimaryTuplet /></Rhythm>";

    m.add (b.beat (triplet, { b.note (0, 1) }, "<Dynamic>MF</Dynamic><Arpeggio>Down</Arpeggio>"
                                               "<XProperties><XProperty id=\"687935489\"><Int>20</Int></XProperty></XProperties>"));
    m.add (b.beat (doubleDot, { b.note (0, 1) }, "<Arpeggio>Up</Arpeggio><XProperties><XProperty><Int>120</Int></XProperty></XProperties>"
                                                 "<Tremolo>1/4</Tremolo><FreeText>Hello</FreeText><Fadding>FadeIn</Fadding>"));
    m.add (b.beat (broken, { b.note (0, 1) }, "<Properties><Property name=\"Brush\"><Direction>Up</Direction></Property>"
                                              "<Property name=\"Slapped\" /><Property name=\"Popped\"><Enable /></Property>"
                                              "<Property name=\"VibratoWTremBar\" /><Property name=\"WhammyBar\"><Enable /></Property>"
                                              "<Property name=\"WhammyBarDestinationValue\"><Float>-50</Float></Property></Properties>"));
    m.add (b.beat (9, { b.note (0, 1) }));
    m.add (b.beat (77, {}));
    m.add (b.beat (m.quarter, {}, "<Arpeggio>Up</Arpeggio><XProperties><XProperty><Int>5000</Int></XProperty></XProperties>"));

    const auto song = m.read();
    const auto& beats = song.tracks[0].measures[0].beats;
    ASSERT_EQ (beats.size(), 6u);

    EXPECT_EQ (beats[0].getDuration().value, 8);
    // An eighth has 480 ticks, and three in the time of two gives 480 x 2 / 3 = 320.
    EXPECT_EQ (beats[0].getDuration().getTicks(), 320);
    EXPECT_EQ (beats[0].dynamicVelocity, 79);
    EXPECT_EQ (beats[0].voices[0].notes[0].velocity, 79);
    EXPECT_EQ (beats[0].effect.strokeDirection, 2);
    // The longer the stroke time, the smaller the note value: 20 gives 64 and 120 gives 16. The
    // second value comes from a property without an id, so the id is not needed.
    EXPECT_EQ (beats[0].effect.strokeValue, 64);

    EXPECT_TRUE (beats[1].getDuration().dotted);
    EXPECT_FALSE (beats[1].getDuration().doubleDotted);
    EXPECT_EQ (beats[1].dynamicVelocity, 0);
    // The beat's velocity of 0 stands for no mark and must not be copied down to the notes.
    EXPECT_EQ (beats[1].voices[0].notes[0].velocity, 95); // no dynamic mark: the note keeps its own
    EXPECT_EQ (beats[1].effect.strokeDirection, 1);
    EXPECT_EQ (beats[1].effect.strokeValue, 16);
    // Tremolo is written on the beat, but the reader also sets it on the beat's notes. 1/4 is
    // expected as sixteenths.
    EXPECT_TRUE (beats[1].notesTremoloPicking);
    EXPECT_EQ (beats[1].notesTremoloPickingDuration.value, 16);
    EXPECT_TRUE (beats[1].voices[0].notes[0].effect.tremoloPicking);
    EXPECT_EQ (beats[1].text, "tHello");
    EXPECT_TRUE (beats[1].effect.fadeIn);

    // An unknown note value falls back to a quarter, unlike a missing rhythm, which counts as a
    // whole note.
    EXPECT_EQ (beats[2].getDuration().value, 4);
    const auto& fx = beats[2].effect;
    EXPECT_EQ (fx.strokeDirection, 1);
    // On a beat, Slapped and VibratoWTremBar count by being present, even without Enable inside.
    // The Muted property of a note, tested below, does need it.
    EXPECT_TRUE (fx.slapping && fx.popping && fx.vibrato && fx.tremoloBar);
    EXPECT_EQ (fx.tremoloBarType, 6);
    // Only the destination is given, so the curve starts at 0 and reaches -50 / 25 = -2 at the
    // end, position 1200. The version 4 test expects these same points from its bytes.
    EXPECT_EQ (fx.tremoloBarPoints, (std::vector<QNTabBendPoint> { { 0, 0, false }, { 1200, -2, false } }));

    EXPECT_EQ (beats[3].getDuration().tupletEnters, 1); // a tuplet without numbers counts as none
    EXPECT_EQ (beats[3].getDuration().getTicks(), 240);
    EXPECT_EQ (beats[4].getDuration().value, 1);        // no such rhythm: a whole note
    EXPECT_EQ (beats[5].effect.strokeValue, 1);         // a very slow stroke never gives a note value of 0
}

TEST (TabGPIFReader, NoteElementsAndProperties)
{
    OneMeasure m;
    auto& b = m.b;
    auto prop = [] (const char* name, const juce::String& inner = {}) { return juce::String ("<Property name=\"") + name + "\">" + inner + "</Property>"; };
    // Starts each list with an enabled Bended property and writes the values as floats with six
    // decimals.
    auto bendProps = [&] (std::vector<std::pair<const char*, int>> values)
    {
        juce::String s = prop ("Bended", "<Enable />");
        for (auto& [n, v] : values)
            s << prop (n, "<Float>" + juce::String (v) + ".000000</Float>");
        return s;
    };

    std::vector<int> ids;
    ids.push_back (b.note (0, 1, {}, bendProps ({ { "BendDestinationValue", 100 }, { "BendDestinationOffset", 100 } })));
    ids.push_back (b.note (1, 1, {}, bendProps ({ { "BendMiddleOffset1", 30 }, { "BendMiddleOffset2", 60 },
                                                  { "BendOriginValue", 0 }, { "BendMiddleValue", 100 } })));
    // Accent is a set of bits: 9 is 1 (staccato) plus 8 (accentuated). The next note uses 4,
    // heavily accentuated.
    ids.push_back (b.note (2, 1, "<Accent>9</Accent><AntiAccent>Normal</AntiAccent><LetRing /><Vibrato>Slight</Vibrato>",
                           prop ("PalmMuted", "<Enable />") + prop ("Muted") + prop ("HopoOrigin", "<Enable />")
                           + prop ("HarmonicType", "<HType>Artificial</HType>") + prop ("HarmonicFret", "<HFret>12.5</HFret>")
                           + prop ("Tapped", "<Enable />")));
    // The trill is given as a pitch, not as a fret: 43 on the lowest string, tuned to 40, is fret
    // 3.
    ids.push_back (b.note (0, 3, "<Trill>43</Trill><Accent>4</Accent>"));
    m.add (b.beat (m.quarter, ids, "<Dynamic>PP</Dynamic>"));

    std::vector<int> slides;
    // The value 6 combines bits 2 and 4 and has a type of its own, 2, while bit 2 alone gives 0.
    for (int flags : { 6, 2, 1, 64, 8, 16, 32 })
        slides.push_back (b.note (0, 1, {}, prop ("Slide", "<Flags>" + juce::String (flags) + "</Flags>")));
    for (int id : slides)
        m.add (b.beat (m.quarter, { id }));

    const auto song = m.read();
    const auto& beats = song.tracks[0].measures[0].beats;
    const auto& notes = beats[0].voices[0].notes;
    ASSERT_EQ (notes.size(), 4u);

    // Offsets are percentages of 1200 and values are divided by 25, so 100 at offset 100 is the
    // point 1200, 4.
    EXPECT_EQ (notes[0].effect.bendPoints, (std::vector<QNTabBendPoint> { { 0, 0, false }, { 1200, 4, false } }));
    // 60 percent of 1200 puts the middle point at 720; the offset of 30 adds no point.
    EXPECT_EQ (notes[1].effect.bendPoints, (std::vector<QNTabBendPoint> { { 0, 4, false }, { 720, 4, false }, { 1200, 0, false } }));

    const auto& e = notes[2].effect;
    EXPECT_TRUE (e.staccato && e.accentuated && ! e.heavyAccentuated);
    EXPECT_TRUE (e.ghostNote && e.letRing && e.vibrato && e.palmMute && e.hammer);
    EXPECT_FALSE (e.deadNote); // "Muted" without "Enable"
    EXPECT_TRUE (e.harmonic);
    EXPECT_EQ (e.harmonicType, 1);
    // The harmonic fret 12.5 loses its fraction.
    EXPECT_EQ (e.harmonicData, 12);
    EXPECT_TRUE (notes[2].tapped);
    // A tapped note also marks the beat that holds it.
    EXPECT_TRUE (beats[0].effect.tapping);

    EXPECT_TRUE (notes[3].effect.trill);
    EXPECT_EQ (notes[3].effect.trillFret, 3);
    EXPECT_EQ (notes[3].effect.trillDuration.value, 32);
    EXPECT_TRUE (notes[3].effect.heavyAccentuated);

    // The beat's PP mark sets the velocity of all four notes.
    for (const auto& n : notes)
        EXPECT_EQ (n.velocity, 31);

    EXPECT_TRUE (beats[0].notesBend && beats[0].notesTrill && beats[0].notesGhost && beats[0].notesPalmMute);
    EXPECT_EQ (beats[0].x, 51);
    // The first beat takes the 21 units of a quarter plus 19 more for its effects.
    EXPECT_EQ (beats[1].x, 51 + 21 + 6 + 3 + 10);

    // Compared with the slide bytes of the binary format, flags 1 and 2 trade places: here 1 gives
    // type 1 and 2 gives type 0. From 8 to 64 the types agree with version 5.
    const std::vector<int> slideTypes { 2, 0, 1, 6, 3, 4, 5 };
    for (size_t i = 0; i < slideTypes.size(); ++i)
    {
        // Beat 0 holds the four notes checked above, so the slides start at beat 1.
        const auto& slide = beats[i + 1].voices[0].notes[0].effect;
        EXPECT_TRUE (slide.slide);
        EXPECT_EQ (slide.slideType, slideTypes[i]) << i;
    }
}

TEST (TabGPIFReader, AssemblyGraceTiesStringsAndLayout)
{
    ScoreBuilder b;
    b.track (0);
    b.track (1);
    const int q = b.rhythm ("Quarter");
    const int e = b.rhythm ("Eighth");

    b.masterBar ("4/4");
    b.masterBar ("4/4");

    // Measure 1: a grace beat pair before a two-note beat, then a tie origin with let ring.
    const int grace1 = b.beat (e, { b.note (0, 9) }, "<GraceNotes>BeforeBeat</GraceNotes><Dynamic>P</Dynamic>");
    // When grace beats follow each other, the nearest one to the main beat remains: fret 5 with F,
    // velocity 95, and not fret 9 with P.
    const int grace2 = b.beat (e, { b.note (0, 5) }, "<GraceNotes>OnBeat</GraceNotes><Dynamic>F</Dynamic>");
    const int main = b.beat (q, { b.note (5, 1), b.note (4, 2) }, "<Dynamic>MP</Dynamic>");
    const int origin = b.beat (q, { b.note (3, 4, "<Tie origin=\"true\" destination=\"false\" /><LetRing />") });
    const int other = b.beat (q, { b.note (2, 7, "<Tie origin=\"true\" destination=\"false\" />") });
    // Strings 9 and -1 do not exist on a six-string track; the note on string 1 must survive as
    // model string 5.
    const int last = b.beat (q, { b.note (9, 7), b.note (-1, 7), b.note (1, 1) });
    // No beat follows in this measure to take the grace note, so it disappears without leaving an
    // effect.
    const int lonelyGrace = b.beat (e, { b.note (0, 3) }, "<GraceNotes>OnBeat</GraceNotes>");
    const int v0 = b.voice ({ grace1, grace2, main, origin, other, last, lonelyGrace });

    // Measure 2: a note tied to the last origin, and in the same beat a new origin.
    const int tied = b.beat (q, { b.note (2, 7, "<Tie origin=\"false\" destination=\"true\" />"),
                                  b.note (0, 0, "<Tie origin=\"true\" destination=\"true\" />") });
    const int v1 = b.voice ({ tied, b.beat (q, {}), b.beat (q, {}), b.beat (q, {}) });

    b.bar (v0);
    b.bar (v0); // both tracks name the same voice
    // Bars alternate between the tracks, so v0 fills measure 1 of both. Folding the grace beats
    // for one track must not alter what the other reads, which is why the loop below checks each
    // track.
    b.bar (v1);
    b.bar (v1);

    const auto song = parse (b.document());
    ASSERT_EQ (song.tracks.size(), 2u);

    for (const auto& track : song.tracks)
    {
        const auto& m0 = track.measures[0].beats;
        ASSERT_EQ (m0.size(), 4u); // the grace beats are folded away
        const auto& first = m0[0].voices[0].notes[0];
        EXPECT_EQ (first.string, 1);      // document string 5 on six strings
        EXPECT_EQ (first.velocity, 63);
        EXPECT_TRUE (first.effect.grace);
        EXPECT_EQ (first.effect.graceFret, 5);
        EXPECT_EQ (first.effect.graceVelocity, 95);
        EXPECT_EQ (first.effect.graceTransition, 1);
        EXPECT_FALSE (m0[0].voices[0].notes[1].effect.grace);
        EXPECT_EQ (m0[0].voices[0].notes[1].string, 2);

        // Notes on strings the track does not have are dropped.
        ASSERT_EQ (m0[3].voices[0].notes.size(), 1u);
        // Document strings count from 0 at the lowest, model strings from 1 at the highest: 6 - 1
        // = 5.
        EXPECT_EQ (m0[3].voices[0].notes[0].string, 5);

        const auto& m1 = track.measures[1].beats;
        const auto& tiedNote = m1[0].voices[0].notes[0];
        EXPECT_EQ (tiedNote.tieMeasure, 0);
        EXPECT_EQ (tiedNote.tieBeat, 2);   // the origin in beat 2 (after folding), not the one of its own beat
        // A tie records the measure and beat of its origin; the note within the beat is left open
        // as -1.
        EXPECT_EQ (tiedNote.tieNote, -1);
        // The linked origin has no let ring. The one a beat earlier has it, and must not be the
        // one that is copied from.
        EXPECT_FALSE (tiedNote.effect.letRing);
        const auto& both = m1[0].voices[0].notes[1];
        // This note is on a different string from the origin in beat 2 and is still linked to it:
        // the latest origin is taken whatever its string.
        EXPECT_EQ (both.tieBeat, 2);

        // Layout as for a file of the other format: 4/4 quarters from x 51.
        EXPECT_EQ (track.measures[0].x, 8);
        EXPECT_EQ (m0[0].x, 51);
        EXPECT_EQ (m0[0].start, 960);
        EXPECT_EQ (m1[0].start, 4800);
        EXPECT_EQ (track.measures[1].header.number, 2);
    }

    // The tie origin with let ring passes it on.
    ScoreBuilder ring;
    ring.track (0);
    ring.masterBar ("2/4");
    ring.masterBar ("2/4");
    const int rq = ring.rhythm ("Quarter");
    // The leading rest puts the origin in beat 1, so a link that merely kept a default of 0 would
    // be noticed.
    ring.bar (ring.voice ({ ring.beat (rq, {}), ring.beat (rq, { ring.note (3, 4, "<Tie origin=\"true\" /><LetRing />") }) }));
    ring.bar (ring.voice ({ ring.beat (rq, { ring.note (3, 4, "<Tie destination=\"true\" />") }) }));
    const auto ringSong = parse (ring.document());
    const auto& ringTied = ringSong.tracks[0].measures[1].beats[0].voices[0].notes[0];
    EXPECT_EQ (ringTied.tieMeasure, 0);
    EXPECT_EQ (ringTied.tieBeat, 1);
    EXPECT_TRUE (ringTied.effect.letRing);
}

TEST (TabGPIFReader, BrokenDocumentsLeaveNoTracks)
{
    // The order matters, since the checks further down pick entries 4 to 6 and entry 7 by index.
    const juce::String documents[] = {
        "",
        "not xml at all",
        "<GPIF><Tracks><Track id=\"0\"></Track></Tracks>", // unterminated
        "<GPIF><Bars><Bar><Voices>0</Voices></Bar></Bars><Tracks /></GPIF>",
        "<GPIF><Tracks><?pi?>text<Track /></Tracks></GPIF>", // would send the XML parser round in a loop
        "<GPIF><Score><Title><![CDATA<?'?> [x]]></Title></Score><Tracks><Track /></Tracks></GPIF>", // the same, in a broken section
        "<!DOCTYPE GPIF [<!ENTITY a \"<Track/>\">]><GPIF><Tracks>&a;&a;</Tracks></GPIF>", // entities expand without bound
        "<GPIF><Tracks><Track /></Tracks><MasterBars><MasterBar><Time /></MasterBar><MasterBar><Time>0/0</Time></MasterBar></MasterBars>"
        "<Bars><Bar /><Bar><Voices /></Bar><Bar><Voices>7</Voices></Bar></Bars><Voices><Voice /><Voice id=\"7\"><Beats /></Voice></Voices>"
        "<Beats><Beat><Rhythm /><Notes>1 2</Notes><Arpeggio /><Properties><Property name=\"WhammyBar\" /><Property /></Properties></Beat></Beats>"
        "<Notes><Note><Trill /><Properties><Property name=\"String\" /><Property name=\"Slide\" /><Property name=\"BendOriginValue\" />"
        "</Properties></Note></Notes></GPIF>",
    };

    for (const auto& d : documents)
    {
        const auto song = parse (d);
        // -1 means that no track can be played. That holds even for the last document, which does
        // yield a track but one without strings.
        EXPECT_EQ (QNTabLoader::findPlayableTrack (song), -1);
    }

    // Nesting deep enough to exhaust the parser's stack is refused before parsing.
    EXPECT_TRUE (parse ("<GPIF>" + juce::String::repeatedString ("<a>", 100000)).tracks.empty());
    // Only nesting is limited, not the number of elements: a thousand tracks side by side remain
    // shallow and must all be read.
    EXPECT_EQ (parse ("<GPIF><Tracks>" + juce::String::repeatedString ("<Track id=\"1\"/>", 1000) + "</Tracks></GPIF>").tracks.size(), 1000u);

    // Ids listed over and over cannot multiply the song beyond what the document holds.
    ScoreBuilder b;
    b.track (0);
    b.masterBar ("4/4");
    const int note = b.note (0, 1);
    // One note is named 2000 times by the beat, and the beat 5000 times by the voice, so a tiny
    // document would unfold into ten million notes.
    const int beat = b.beat (b.rhythm ("Quarter"), std::vector<int> (2000, note));
    b.bar (b.voice (std::vector<int> (5000, beat)));
    EXPECT_TRUE (parse (b.document()).tracks.empty());

    // The last one parses: its pieces are passed over where they lack their content.
    // Documents the XML parser cannot take safely are refused whole.
    for (int i : { 4, 5, 6 })
        EXPECT_TRUE (parse (documents[i]).tracks.empty()) << i;

    const auto song = parse (documents[7]);
    ASSERT_EQ (song.tracks.size(), 1u);
    EXPECT_TRUE (song.tracks[0].strings.empty());
    EXPECT_EQ (song.tracks[0].measures.size(), 2u); // the third bar has no master bar
}

TEST (TabGPIFReader, SameSongFromVersion3AndGpx)
{
    // Two measures with a repeat, eighths and quarters, a tie and a bend on a six-string guitar.
    std::vector<HeaderPlan> headers (2);
    headers[0] = HeaderPlan { 4, 4, true };
    // Version 3 stores the repeats after the first pass, so 1 here matches count="2" in the GPIF
    // score.
    headers[1].repeatClose = 1;

    Bytes bend;
    // A version 3 effect has a single flag byte, here 0x01 for the bend. Its points run from 0 to
    // value 100 at position 60, which is the end, just like the destination value and offset of
    // 100 below.
    bend.u8 (0x01).u8 (1).i32 (100).i32 (2).i32 (0).i32 (0).u8 (0).i32 (60).i32 (100).u8 (0);
    NotePlan bent = fretOn (2, 7);
    bent.effects = bend.data;
    // Dynamic step 6 equals the F mark used in the GPIF score. Every note gets it, because
    // velocities are compared as well.
    bent.dynamic = 6;
    NotePlan tied = fretOn (2, 7);
    // Type 2 marks the note as tied to an earlier one.
    tied.type = 2;
    tied.dynamic = 6;
    // s counts from 0, so it is one less than the model string: f (0, 3) is model string 1 and
    // appears below as document string 5.
    auto f = [] (int s, int fret) { NotePlan n = fretOn (s, fret); n.dynamic = 6; return n; };

    const auto file = buildFile (Version::v3, headers, { TrackPlan {} }, [&] (FileWriter& w, int m, int)
    {
        // Eighths, quarters and eighths add up to four quarters, and the other measure has a
        // quarter, a half and a quarter rest. Both scores must fill the bars alike for the start
        // ticks to match.
        if (m == 0)
            w.measure ({ withDuration (1, { f (0, 3) }), withDuration (1, { f (1, 5) }), quarter ({ bent }), quarter ({ f (5, 0), f (4, 2) }),
                         withDuration (1, { f (0, 1) }), withDuration (1, { f (0, 2) }) });
        else
            w.measure ({ quarter ({ tied }), withDuration (-1, { f (3, 4) }), quarter ({}) });
    });
    const auto fromFile = readSong (file);

    ScoreBuilder b;
    b.track (1);
    b.masterBar ("4/4", "<Repeat start=\"true\" end=\"false\" />");
    b.masterBar ("4/4", "<Repeat start=\"false\" end=\"true\" count=\"2\" />");
    const int q = b.rhythm ("Quarter"), e = b.rhythm ("Eighth"), h = b.rhythm ("Half");
    const juce::String dyn = "<Dynamic>F</Dynamic>";
    const juce::String bendProps = "<Property name=\"Bended\"><Enable /></Property>"
                                   "<Property name=\"BendDestinationValue\"><Float>100</Float></Property>"
                                   "<Property name=\"BendDestinationOffset\"><Float>100</Float></Property>";
    // document strings count from the lowest: model string s is document string 6 - s
    b.bar (b.voice ({ b.beat (e, { b.note (5, 3) }, dyn), b.beat (e, { b.note (4, 5) }, dyn),
                      b.beat (q, { b.note (3, 7, "<Tie origin=\"true\" />", bendProps) }, dyn),
                      b.beat (q, { b.note (1, 2), b.note (0, 0) }, dyn),
                      b.beat (e, { b.note (5, 1) }, dyn), b.beat (e, { b.note (5, 2) }, dyn) }));
    b.bar (b.voice ({ b.beat (q, { b.note (3, 7, "<Tie destination=\"true\" />") }, dyn), b.beat (h, { b.note (2, 4) }, dyn), b.beat (q, {}) }));
    const auto fromGpx = parse (b.document());

    // Sizes are asserted before each loop, since the loops index both songs with the same counter.
    ASSERT_EQ (fromGpx.measureHeaders.size(), fromFile.measureHeaders.size());
    for (size_t i = 0; i < fromFile.measureHeaders.size(); ++i)
    {
        const auto& a = fromFile.measureHeaders[i];
        const auto& g = fromGpx.measureHeaders[i];
        // The tempo is left out of the comparison because the GPIF score above sets none.
        EXPECT_EQ (a.start, g.start);
        EXPECT_EQ (a.timeSignature, g.timeSignature);
        EXPECT_EQ (a.repeatOpen, g.repeatOpen);
        EXPECT_EQ (a.repeatClose, g.repeatClose);
        EXPECT_EQ (a.alternateEndings, g.alternateEndings);
    }

    const auto& ta = fromFile.tracks[0];
    const auto& tg = fromGpx.tracks[0];
    EXPECT_EQ (ta.strings, tg.strings);
    // The width depends on the room given to all the beats, so equal widths show that both readers
    // end in the same layout.
    EXPECT_EQ (ta.width, tg.width);
    ASSERT_EQ (ta.measures.size(), tg.measures.size());

    for (size_t m = 0; m < ta.measures.size(); ++m)
    {
        const auto& ma = ta.measures[m];
        const auto& mg = tg.measures[m];
        EXPECT_EQ (ma.x, mg.x);
        // The eighth pairs in the first measure are what gives the beams something to compare.
        EXPECT_EQ (ma.beams, mg.beams);
        EXPECT_EQ (ma.tupletGroups, mg.tupletGroups);
        ASSERT_EQ (ma.beats.size(), mg.beats.size());

        for (size_t i = 0; i < ma.beats.size(); ++i)
        {
            const auto& ba = ma.beats[i];
            const auto& bg = mg.beats[i];
            EXPECT_EQ (ba.start, bg.start);
            EXPECT_EQ (ba.x, bg.x);
            EXPECT_EQ (ba.getDuration(), bg.getDuration());
            EXPECT_EQ (ba.beamIndex, bg.beamIndex);
            EXPECT_EQ (ba.notesBend, bg.notesBend);
            EXPECT_EQ (ba.notesTied, bg.notesTied);
            ASSERT_EQ (ba.voices[0].notes.size(), bg.voices[0].notes.size()) << m << " " << i;

            for (size_t n = 0; n < ba.voices[0].notes.size(); ++n)
            {
                const auto& na = ba.voices[0].notes[n];
                const auto& ng = bg.voices[0].notes[n];
                EXPECT_EQ (na.string, ng.string);
                EXPECT_EQ (na.fret, ng.fret);
                EXPECT_EQ (na.velocity, ng.velocity);
                EXPECT_EQ (na.tie, ng.tie);
                // The origin and the tied note are both checked: the bent note in measure 0 has to
                // know that a tie starts there, and the note in measure 1 has to point back to it.
                EXPECT_EQ (na.tieOrigin, ng.tieOrigin);
                EXPECT_EQ (na.tieMeasure, ng.tieMeasure);
                EXPECT_EQ (na.tieBeat, ng.tieBeat);
                EXPECT_EQ (na.effect.bend, ng.effect.bend);
                EXPECT_EQ (na.effect.bendPoints, ng.effect.bendPoints);
            }
        }
    }
}
