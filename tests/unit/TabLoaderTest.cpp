/*
 * Builds tab files in memory, passes them to QNTabLoader and checks the song, the chosen track or
 * the error that comes back. Small helpers make a bare version header or a complete one-measure
 * file, and most tests load those bytes under an invented path, because the path takes part in the
 * result. Container cases wrap a score document in a SectorImage first. Only the disk test writes
 * a file, and it does so below TempRoot. ASSERT checks come before the song is dereferenced, so a
 * failed load ends the test instead of reading a missing song.
 */
#include "TabTestSupport.h"

#include "TempRoot.h"

#include <gtest/gtest.h>

using namespace tabtest;

namespace
{
    // Lays out a length byte, the text and the optional filler, padded or cut to exactly 31 bytes.
    // A 24-character text takes 25 bytes with its length and gets 6 zeros. Filler puts non-zero
    // bytes directly after the text, where padding would otherwise stand.
    std::vector<uint8_t> versionHeader (const std::string& text, const std::string& filler = {})
    {
        Bytes b;
        b.u8 ((int) text.size()).chars (text).chars (filler);
        // The min keeps the unsigned subtraction from wrapping to a huge count when text and
        // filler already exceed 31 bytes; the resize below then cuts the surplus.
        b.zeros (31 - std::min<size_t> (31, b.size()));
        b.data.resize (31);
        return b.data;
    }

    // A single 4/4 header gives the file one measure, and the callback ignores its two indexes, so
    // each measure written holds the same four quarters. Tests vary only the version, the tracks
    // and the song data.
    std::vector<uint8_t> guitarFile (Version version, std::vector<TrackPlan> tracks = { TrackPlan {} }, SongPlan song = {})
    {
        return buildFile (version, { HeaderPlan { 4, 4 } }, tracks, [] (FileWriter& w, int, int) { w.measure (fourQuarters()); }, song);
    }

    // Nothing is opened at the path: it only selects the format by extension and supplies a title
    // when the song has none.
    QNTabLoader::Result load (const std::vector<uint8_t>& bytes, const juce::String& path)
    {
        return QNTabLoader::loadFromMemory (bytes.data(), bytes.size(), path);
    }
}

TEST (TabLoader, VersionHeaders)
{
    // A null version means that no reader may accept the header. Otherwise it is the version the
    // reader must report, which can be shorter than the text: v4.06 is expected as v4.0, and v4.1
    // as v4.
    struct Case { std::string text; std::string filler; const char* version; };
    const std::vector<Case> cases {
        { "FICHIER ZUVAZA PRO v3.00", "", "FICHIER ZUVAZA PRO v3.00" },
        { "FICHIER ZUVAZA PRO v3.01", "", "FICHIER ZUVAZA PRO v3" },
        { "FICHIER ZUVAZA PRO v4.00", "", "FICHIER ZUVAZA PRO v4.00" },
        { "FICHIER ZUVAZA PRO v4.06", "", "FICHIER ZUVAZA PRO v4.0" },
        { "FICHIER ZUVAZA PRO L4.06", "", "FICHIER ZUVAZA PRO L4.06" },
        { "FICHIER ZUVAZA PRO v4.1", "", "FICHIER ZUVAZA PRO v4" },
        { "FICHIER ZUVAZA PRO v5.00", "", "FICHIER ZUVAZA PRO v5.00" },
        { "FICHIER ZUVAZA PRO v5.10", "", "FICHIER ZUVAZA PRO v5.10" },
        { "FICHIER ZUVAZA PRO v5.00", "x0", "FICHIER ZUVAZA PRO v5" },
        { "FICHIER QWERTY PRO v3.00", "", "FICHIER ZUVAZA PRO v3.00" },   // other programs write other words
        { "FICHIER abcdef PRO v4.00", "", "FICHIER ZUVAZA PRO v4.00" },
        { "FICHIER QWERTY PRO L4.06", "", "FICHIER ZUVAZA PRO L4.06" },
        { "FICHIER QWERTY PRO v5.00", "", "FICHIER ZUVAZA PRO v5.00" },
        { "FICHIER QWERTY PRO v5.10", "", "FICHIER ZUVAZA PRO v5.10" },
        { "FICHIER QWE4TY PRO v5.10", "", nullptr },                      // the word is six letters
        { "FICHIER QWERT PRO v5.10", "", nullptr },
        { "FICHIER QWERTYU PRO v5.10", "", nullptr },
        { "FICHIER QWERTY PRX v5.10", "", nullptr },
        { "FICHIER QWERTY PRO ", "", nullptr },
        { "fichier ZUVAZA PRO v5.10", "", nullptr },
        { "FICHIER ZUVAZA PRO v6.00", "", nullptr },
        { "", "", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto h = versionHeader (c.text, c.filler);
        const auto reader = QNTabLoader::createReader (juce::String::createStringFromData (h.data(), 31));

        if (c.version == nullptr)
        {
            EXPECT_EQ (reader, nullptr) << c.text;
            // There is no reader to ask for a version here, so the check below must not be
            // reached.
            continue;
        }

        ASSERT_NE (reader, nullptr) << c.text;
        EXPECT_EQ (reader->version, c.version) << c.text;
    }
}

TEST (TabLoader, ChoosesPlayableTrackAndTitle)
{
    TrackPlan drums;
    drums.channel = 10; // record 9: the drum channel
    TrackPlan sevenString;
    sevenString.tuning = { 64, 59, 55, 50, 45, 40, 35 };
    TrackPlan twelve;
    twelve.flags = 2;

    const auto picked = load (guitarFile (Version::v510, { drums, twelve, TrackPlan {} }), "/songs/My Song.gp5");
    ASSERT_TRUE (picked.wasOk()) << picked.error;
    // The index counts all tracks of the file, not just the playable ones: drums are 0, the
    // twelve-string is 1, and the plain guitar is 2.
    EXPECT_EQ (picked.trackIndex, 2);
    EXPECT_TRUE (picked.song->tracks[0].percussion);
    EXPECT_EQ (picked.song->title, juce::String::charToString (4) + "Test");

    // With a drum track and a seven-string track nothing is left to choose, so the load as a whole
    // fails and the index stays at -1.
    const auto none = load (guitarFile (Version::v3, { drums, sevenString }), "/songs/a.gp3");
    EXPECT_FALSE (none.wasOk());
    EXPECT_EQ (none.trackIndex, -1);
    EXPECT_TRUE (none.error.contains ("played"));

    SongPlan untitled;
    untitled.title = "";
    // The empty title makes the loader fall back to the file name. The name has two dots to show
    // that only the last extension is dropped and "v2" stays.
    const auto named = load (guitarFile (Version::v4, { TrackPlan {} }, untitled), "/songs/riff.v2.gp4");
    ASSERT_TRUE (named.wasOk());
    EXPECT_EQ (named.song->title, "triff.v2");
}

TEST (TabLoader, FailuresAreReportedWithoutASong)
{
    auto file = guitarFile (Version::v3);
    // Dropping the last 5 bytes leaves the header valid, so the failure comes from running out of
    // data, and the reported position must equal the shortened size.
    file.resize (file.size() - 5);
    const auto cut = load (file, "x.gp3");
    EXPECT_FALSE (cut.wasOk());
    EXPECT_TRUE (cut.error.contains ("load tab failed"));
    EXPECT_EQ (cut.errorPosition, (int64_t) file.size());

    EXPECT_FALSE (load ({}, "empty.gp3").wasOk());
    // A valid version with nothing behind it: a reader is found, but the song data is missing.
    EXPECT_FALSE (load (versionHeader ("FICHIER ZUVAZA PRO v3.00"), "short.gp3").wasOk());

    // A container is recognised by its exact lower-case extension only.
    SectorImage image;
    image.addFile ("score.gpif", toBytes ("<GPIF />"));
    const auto gpx = image.compressedFile();
    const auto upper = load (gpx, "song.GPX");
    EXPECT_FALSE (upper.wasOk());
    EXPECT_TRUE (upper.error.contains ("version"));
    // The same bytes now get through the container and the document, and fail only because the
    // empty score has no track to play.
    EXPECT_TRUE (load (gpx, "song.gpx").error.contains ("played"));
    EXPECT_TRUE (load ({ 'B', 'C', 'F', 'S' }, "song.gpx").error.contains ("no score"));
    // A damaged score document and a file that is no container say so.
    SectorImage cutScore;
    cutScore.addFile ("score.gpif", toBytes ("<GPIF><Score><Title>"));
    EXPECT_TRUE (load (cutScore.compressedFile(), "song.gpx").error.contains ("score document is damaged"))
        << load (cutScore.compressedFile(), "song.gpx").error;
    // The extension decides alone: a header that is valid for another format is not tried as such
    // under .gpx.
    EXPECT_TRUE (load (versionHeader ("FICHIER ZUVAZA PRO v5.00"), "song.gpx").error.contains ("no GPX container"));

    EXPECT_FALSE (QNTabLoader::loadFile (juce::File ("/nonexistent/tab.gp5")).wasOk());
}

TEST (TabLoader, GpxFromDiskInMemory)
{
    ScoreBuilder b;
    b.score = "<Title></Title>";
    b.track (0);
    b.masterBar ("4/4");
    const int q = b.rhythm ("Quarter");
    b.bar (b.voice ({ b.beat (q, { b.note (5, 3) }, "<Dynamic>F</Dynamic>") }));

    SectorImage image;
    // An unrelated entry comes first, so the score has to be found by name and not by position.
    image.addFile ("misc.xml", toBytes ("<Other />"));
    image.addFile ("score.gpif", toBytes (b.document()));

    const auto folder = TempRoot::get().getChildFile ("tabs");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Cool Tune.gpx");
    const auto bytes = image.compressedFile();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    const auto result = QNTabLoader::loadFile (file);
    ASSERT_TRUE (result.wasOk()) << result.error;
    EXPECT_EQ (result.song->title, "tCool Tune");
    EXPECT_EQ (result.song->tracks[0].measures[0].beats[0].voices[0].notes[0].string, 1);

    // Nothing was extracted next to the file or into the maker folder.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_TRUE (TempRoot::get().findChildFiles (juce::File::findFiles, true, "score.gpif").isEmpty());
    folder.deleteRecursively();
}

TEST (TabLoader, FilesOfEveryLayoutLoadWithTheirPlayableTrack)
{
    ScoreBuilder score;
    score.track (0, "40 45 50 55 59 64 69 74 62 57 52 47", "e-gtr12");
    score.track (1);
    score.masterBar ("4/4");
    const int q = score.rhythm ("Quarter");
    // The two tracks share one master bar, so two bars are added, one for each track in track
    // order.
    score.bar (score.voice ({ score.beat (q, { score.note (0, 3) }) }));
    score.bar (score.voice ({ score.beat (q, { score.note (5, 3) }) }));
    SectorImage image;
    image.addFile ("score.gpif", toBytes (score.document()));

    struct Case { std::vector<uint8_t> file; const char* path; int firstKind; int track; };
    std::vector<Case> cases;

    // Each version adds two songs: one whose first track is playable, and one where the playable
    // track is expected at index 2.
    for (auto version : { Version::v3, Version::v4, Version::v500, Version::v510 })
    {
        cases.push_back ({ mixedSong (version, 20, 3), "/t/a.gp", 0, 0 });
        cases.push_back ({ mixedSong (version, 20, 3, "Abcdef", 1), "/t/b.gp", 1, 2 }); // twelve-string and bass first
    }

    cases.push_back ({ image.compressedFile(), "/t/c.gpx", 0, 1 });

    for (const auto& c : cases)
    {
        const auto result = load (c.file, c.path);
        ASSERT_TRUE (result.wasOk()) << c.path << " " << result.error;
        EXPECT_EQ (result.trackIndex, c.track) << c.path;
        EXPECT_TRUE (result.song->tracks[(size_t) result.trackIndex].isPlayable());
        EXPECT_EQ (result.errorPosition, -1);
    }

    // The song of a mixed file reads every measure of every track with its
    // notes in step: the fret above the fret count and the closing tie included.
    for (auto version : { Version::v3, Version::v4, Version::v500, Version::v510 })
    {
        const auto result = load (mixedSong (version, 20, 3), "/t/m.gp");
        ASSERT_TRUE (result.wasOk()) << result.error;
        const auto& song = *result.song;
        EXPECT_EQ (song.tracks[0].name, juce::String::charToString (3) + "Red");
        EXPECT_TRUE (song.tracks[1].twelveString);

        for (const auto& track : song.tracks)
        {
            // The last measure is checked because a field misread earlier would shift everything
            // after it. The beat count is asserted before beats 3 to 6 are indexed.
            ASSERT_EQ (track.measures.size(), 20u);
            const auto& beats = track.measures[19].beats;
            ASSERT_GE (beats.size(), 8u);
            EXPECT_EQ (beats[5].voices[0].notes[0].fret, 27) << versionText (version);
            EXPECT_TRUE (beats[6].voices[0].notes[0].tie);
            // The tied note must report the same fret as the note in the beat before it, 27.
            EXPECT_EQ (beats[6].voices[0].notes[0].fret, 27);
            EXPECT_TRUE (beats[3].effect.tremoloBar) << versionText (version);
            EXPECT_EQ (beats[3].effect.tremoloBarValue, -100);
        }

        // For measure 16 this gives 100 + 16 = 116.
        EXPECT_EQ (song.tracks[0].measures[16].header.tempo, 100 + 16 % 50);
        // The harmonic is expected in all versions but v3, where the same note must come back
        // without one.
        EXPECT_EQ (song.tracks[0].measures[4].beats[4].voices[0].notes[0].effect.harmonic, version != Version::v3);
    }
}
