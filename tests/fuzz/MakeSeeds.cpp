// Writes seed inputs for the fuzz targets into the folder given on the
// command line, one sub-folder per target, built with the test-side writers.

#include "../unit/TabTestWriters.h"
#include "FuzzFileReaders.h"
#include "FuzzStateDocument.h"
#include "ORVODatabaseGenerator.h"
#include "params/QNStateChunk.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdio>
#include <fstream>

using namespace tabtest;

namespace
{
    // Writes the optional prefix byte, then bytes from offset skip on. The folder must exist, as
    // the stream creates none, and skip must not exceed the size, because the subtraction is
    // unsigned and would wrap.
    void save (const std::string& path, const std::vector<uint8_t>& bytes, size_t skip = 0, int prefix = -1)
    {
        std::ofstream out (path, std::ios::binary);
        // 0 is a real prefix value, so a negative number stands for no prefix.
        if (prefix >= 0)
            out.put ((char) prefix);
        out.write ((const char*) bytes.data() + skip, (std::streamsize) (bytes.size() - skip));
    }

    // Builds a song of three measures and two tracks in the layout of v. The writer appends as it
    // goes, so the calls follow the file's order: head, measure headers, tracks, then the
    // measures.
    std::vector<uint8_t> song (Version v)
    {
        FileWriter w (v);
        std::vector<HeaderPlan> headers (3);
        headers[0] = HeaderPlan { 4, 4, true };
        headers[1].alternate = 1;
        headers[1].repeatClose = 2;
        headers[2].marker = "B";
        // The 3 and the 2 have to agree with the headers, tracks and measures written below.
        w.songHead ({}, 3, 2);
        for (size_t i = 0; i < headers.size(); ++i)
            w.measureHeader ((int) i, headers[i]);
        TrackPlan bass;
        bass.tuning = { 43, 38, 33, 28 };
        w.track (0, {});
        w.track (1, bass);
        w.tracksEnd();

        // Measures are the outer loop: both tracks of measure 0 are written before measure 1
        // begins.
        for (int m = 0; m < 3; ++m)
        {
            for (int t = 0; t < 2; ++t)
            {
                // Set before the measure is written, and true just for the sixth and last one (m
                // 2, t 1).
                w.lastMeasure = m == 2 && t == 1;
                // Uses the same string index as the bend in the beat before it, so the tie has a
                // note to continue.
                NotePlan tied;
                tied.type = 2;
                tied.stringIndex = 1;
                NotePlan bend;
                bend.stringIndex = 1;
                bend.fret = 5;
                // The v3 effect starts with one byte where the later versions have two (the extra
                // 0x40); the bend data after that is the same.
                bend.effects = v == Version::v3 ? std::vector<uint8_t> { 0x01, 1, 100, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }
                                                : std::vector<uint8_t> { 0x01, 0x40, 1, 100, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
                BeatPlan a;
                a.duration = 1;
                a.notes = { bend };
                BeatPlan b;
                b.duration = 1;
                b.notes = { tied };
                // Three of these triplet beats last as long as a and b together.
                BeatPlan c;
                c.tuplet = 3;
                c.duration = 1;
                c.notes = { NotePlan {} };
                // The v500 and v510 layouts take a second voice per measure, here a single default
                // beat.
                if (v == Version::v3 || v == Version::v4)
                    w.measure ({ a, b, c, c, c, BeatPlan {} });
                else
                    w.measure ({ a, b, c, c, c, BeatPlan {} }, { BeatPlan {} });
            }
        }
        return w.data;
    }

    // Builds the XML score from the bottom up: rhythm, note, beat and voice each return an id that
    // the next level refers to, so an element must exist before it is used.
    std::vector<uint8_t> score()
    {
        ScoreBuilder b;
        b.score = "<Title>" + ScoreBuilder::cdata ("Seed") + "</Title>";
        b.tempo ("100");
        b.track (0);
        // Strings run from low to high here, while song() lists its bass tuning from high to low.
        b.track (1, "40 45 50 55", "bass-gs");
        b.masterBar ("4/4", "<Repeat start=\"true\" end=\"false\" />");
        b.masterBar ("4/4", "<Repeat start=\"false\" end=\"true\" count=\"2\" /><AlternateEndings>1</AlternateEndings>");
        // The eighth carries a 3:2 tuplet, so the three e beats that end v0 fill one quarter.
        const int q = b.rhythm ("Quarter"), e = b.rhythm ("Eighth", 3, 2);
        const int g = b.beat (e, { b.note (2, 5) }, "<GraceNotes>OnBeat</GraceNotes>");
        // Origin of a tie whose destination in v1 repeats the same 3 and 7.
        const int bent = b.note (3, 7, "<Tie origin=\"true\" />", "<Property name=\"Bended\"><Enable /></Property>"
                                                                 "<Property name=\"BendMiddleValue\"><Float>50</Float></Property>");
        const int v0 = b.voice ({ g, b.beat (q, { bent }, "<Dynamic>F</Dynamic>"), b.beat (e, { b.note (1, 2) }),
                                  b.beat (e, { b.note (1, 3) }), b.beat (e, { b.note (1, 4) }) });
        const int v1 = b.voice ({ b.beat (q, { b.note (3, 7, "<Tie destination=\"true\" />") }), b.beat (q, {}) });
        // The bars with the tie's origin come before those with its destination.
        b.bar (v0); b.bar (v0); b.bar (v0);
        b.bar (v1); b.bar (v1); b.bar (v1);
        return toBytes (b.document());
    }

    // Copies the block behind an optional prefix byte; an empty block gives the prefix alone, or
    // nothing.
    std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block, int prefix = -1)
    {
        std::vector<uint8_t> out;
        if (prefix >= 0)
            out.push_back ((uint8_t) prefix);
        const auto* b = static_cast<const uint8_t*> (block.getData());
        out.insert (out.end(), b, b + block.getSize());
        return out;
    }

    // Takes the text as UTF-8 without the terminating zero.
    std::vector<uint8_t> bytesOf (const juce::String& text, int prefix = -1)
    {
        return bytesOf (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), prefix);
    }

    // A missing file leaves the block empty, so the result is just the prefix or an empty vector.
    std::vector<uint8_t> fileBytes (const juce::File& f, int prefix = -1)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return bytesOf (block, prefix);
    }

    /** Seeds of the instrument's own files: a small sine database, its packed
        file and attack offsets, the default chord bank and patterns, a riff, a
        MIDI file, settings, translations, a bundle's property list and the
        update service's answers. */
    void fileReaderSeeds (const std::string& root)
    {
        for (auto* dir : { "dbconfig", "pack", "attack", "tuning", "chords", "pattern", "riff", "midi", "settings",
                           "translation", "plist", "reply" })
            std::system (("mkdir -p '" + root + "/" + dir + "'").c_str());

        // createTempFile only picks an unused name; the folder is made by the next call and
        // removed at the end of the function.
        const auto work = juce::File::createTempFile ("seeds");
        work.createDirectory();
        ORVODatabaseGenerator::generateSines (work, "ORVOFz", { 45, 57 }, 0.005);
        // The name starts with the database name passed to generateSines, so the two have to
        // change together.
        const auto config = work.getChildFile ("ORVOFz_DBConfig.cf");
        // First byte 0 marks the file as stored, in Base64; the decoded document below gets 1.
        save (root + "/dbconfig/file", fileBytes (config, 0));
        juce::MemoryBlock decoded;
        {
            // The inner scope ends the stream before decoded is read, since the block is trimmed
            // to the written length when the stream is destroyed.
            juce::MemoryOutputStream out (decoded, false);
            // Trimmed because the decoder stops at characters outside its alphabet, such as a
            // trailing line break.
            juce::Base64::convertFromBase64 (out, config.loadFileAsString().trim());
        }
        save (root + "/dbconfig/document", bytesOf (decoded, 1));
        // Takes the first file that is not a config and stays below 60000 bytes, then stops; which
        // one that is depends on the order of the folder listing.
        for (const auto& pack : work.findChildFiles (juce::File::findFiles, false, "*"))
            if (! pack.getFileName().endsWith (".cf") && pack.getSize() < 60000)
            {
                // Offset 0, cue 0, loop mode 2 over frames 10..100.
                auto bytes = fileBytes (pack);
                // Goes in front of the pack's own bytes. The loop frames are stored low byte
                // first: 10, 0 is frame 10.
                bytes.insert (bytes.begin(), { 0, 0, 0, 2, 10, 0, 100, 0 });
                save (root + "/pack/" + pack.getFileName().toStdString(), bytes);
                break;
            }
        save (root + "/attack/lines", bytesOf (juce::String ("Sine-45-1-1|120\nSine1-57-1-1|64\n")));

        // Database name and root note match the sines generated above.
        save (root + "/tuning/infos", bytesOf (juce::String (
            "<Infos><SampleInfo><Info DBName=\"ORVOFz\" GroupName=\"Sine\" RootNote=\"45\" Tune=\"-3\" "
            "Gain=\"1.0\"/></SampleInfo></Infos>")));

        juce::String error;
        const auto chords = work.getChildFile ("chords"), patterns = work.getChildFile ("patterns");
        // On failure there are no new chord or pattern seeds, and main then writes its state with
        // a chord bank only if the chords folder already holds a file.
        if (QNGStrumFiles::writeDefaultContent (chords, patterns, error))
        {
            for (const auto& f : chords.findChildFiles (juce::File::findFiles, false))
                save (root + "/chords/" + f.getFileName().toStdString(), fileBytes (f));
            // Counts files so that the first three (n 0, 1 and 2) are saved.
            int n = 0;
            for (const auto& f : patterns.findChildFiles (juce::File::findFiles, false))
                if (n++ < 3)
                    save (root + "/pattern/" + f.getFileName().toStdString(), fileBytes (f));
        }

        QNRiff riff;
        riff.name = "Seed";
        if (auto xml = QNRiffFile::createRiffXml (riff))
            save (root + "/riff/default", bytesOf (xml->toString()));

        juce::MidiMessageSequence track;
        // Eight eighth notes at 480 ticks per quarter: starts 240 ticks apart, each held for 200,
        // with pitches 40, 45, 50, 55 played twice.
        for (int i = 0; i < 8; ++i)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, 40 + 5 * (i % 4), (juce::uint8) 100), i * 240.0);
            track.addEvent (juce::MidiMessage::noteOff (1, 40 + 5 * (i % 4)), i * 240.0 + 200.0);
        }
        // 500000 microseconds per quarter is 120 beats per minute. The sequence sorts by time, so
        // adding it last still puts it at tick 0.
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        // Copies the sequence, so the events have to be complete by now.
        midi.addTrack (track);
        juce::MemoryBlock midiBytes;
        {
            juce::MemoryOutputStream out (midiBytes, false);
            midi.writeTo (out, 1);
        }
        save (root + "/midi/notes", bytesOf (midiBytes, 0x10));

        save (root + "/settings/plist", bytesOf (juce::String (
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE plist PUBLIC \"-//A//DTD PLIST 1.0//EN\" \"p.dtd\">"
            "<plist version=\"1.0\"><dict><key>Language</key><string>English</string><key>BufSize</key>"
            "<string>4096</string><key>Flag</key><true/></dict></plist>")));
        save (root + "/translation/english", bytesOf (juce::String (
            "language: English\ncountries: gb us\n\n\"LoadSamplesFailed\" = \"Loading the samples failed\"\n"
            "\"Volume\" = \"Volume\"\n")));
        save (root + "/plist/bundle", bytesOf (juce::String (
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>CFBundleIdentifier</key><string>com.norvik.quadrel.Fuzz</string>"
            "<key>CFBundleName</key><string>Fuzz</string>"
            "<key>CFBundleVersion</key><string>1.0.2</string></dict></plist>")));
        // A version, an error page, a redirect and a chunked answer.
        const char* const replies[] = {
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 7\r\n\r\n1.0.4\r\n",
            "HTTP/1.0 500 Internal Server Error\r\nContent-Type: text/html\r\n\r\n<html><body>Error</body></html>",
            "HTTP/1.1 302 Found\r\nLocation: http://update.norvik-instruments.example/\r\nContent-Length: 0\r\n\r\n",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n1.0.4\r\n0\r\n\r\n",
        };
        // Numbers the files answer0 to answer3 in table order. The lengths in the replies fit
        // their bodies: 7 is "1.0.4" plus CR LF, and the chunk size 5 is "1.0.4" alone.
        int n = 0;
        for (auto* reply : replies)
            save (root + "/reply/answer" + std::to_string (n++), bytesOf (juce::String (reply)));
        // Safe to remove only here, after the config, pack, chord and pattern files have been
        // read.
        work.deleteRecursively();
    }
}

// Makes the folders, then writes the tab, XML, instrument file, chunk and state seeds. The state
// seeds come last because they read a chord bank that fileReaderSeeds saved.
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s seed-folder\n", argv[0]);
        return 1;
    }

    const std::string root = argv[1];
    for (auto* dir : { "gp3", "gp4", "gp5", "gpx", "gpif", "loader", "xml", "chunk" })
        std::system (("mkdir -p '" + root + "/" + dir + "'").c_str());

    // Skips the 31-byte version header (a length byte and 30 characters), as this seed goes
    // straight to one reader. The loader seeds keep it, because the loader chooses by it.
    save (root + "/gp3/song", song (Version::v3), 31);
    save (root + "/gp4/song", song (Version::v4), 31, 0);
    // For the gp5 seeds the first byte tells the layouts apart: 1 with v500, 0 with v510.
    save (root + "/gp5/song500", song (Version::v500), 31, 1);
    save (root + "/gp5/song510", song (Version::v510), 31, 0);
    save (root + "/loader/gp5", song (Version::v510), 0, 0);
    // Files in the layouts other programs write, with every effect the readers know.
    save (root + "/gp3/mixed", mixedSong (Version::v3, 3, 3), 31);
    save (root + "/gp4/mixed", mixedSong (Version::v4, 3, 3), 31, 0);
    save (root + "/gp5/mixed500", mixedSong (Version::v500, 3, 3), 31, 1);
    save (root + "/gp5/mixed510", mixedSong (Version::v510, 3, 3), 31, 0);
    // Prefix 0 makes the loader target use the name "f.gp5" even for GP3 and GP4 bytes, so the
    // header has to decide the reader.
    save (root + "/loader/gp3", mixedSong (Version::v3, 3, 3), 0, 0);
    save (root + "/loader/gp4", mixedSong (Version::v4, 3, 3), 0, 0);
    save (root + "/loader/gp500", mixedSong (Version::v500, 3, 3, "Abcdef", 1), 0, 0);
    save (root + "/loader/gp510", mixedSong (Version::v510, 3, 3), 0, 0);
    save (root + "/gpif/score", score());

    // The score is the second file in the image, so a reader has to look it up by name. The same
    // image is saved compressed and plain.
    SectorImage image;
    image.addFile ("misc.xml", toBytes ("<Other />"));
    image.addFile ("score.gpif", score());
    save (root + "/gpx/compressed", image.compressedFile());
    save (root + "/gpx/plain", image.plainFile());
    // An odd first byte selects the name "f.gpx" in the loader target.
    save (root + "/loader/gpx", image.compressedFile(), 0, 1);

    // Documents of the kinds the guard knows (the first byte is the kind).
    const char* const documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE plist PUBLIC \"-//A//DTD PLIST 1.0//EN\" \"p.dtd\">"
        "<plist version=\"1.0\"><dict><key>Language</key><string>English</string><key>Flag</key><true/></dict></plist>",
        "<QNE_STATE Name=\"a\"><Control ID=\"1\" Parameter=\"Volume\"/><Parameter Name=\"Volume\" Value=\"0.5\" Index=\"3\"/></QNE_STATE>",
        "<Chords><Chord ID=\"1\" Root=\"C\" Type=\"Maj\" Position=\"0\"/></Chords>",
        "<Riff Name=\"r\"><Note Pitch=\"60\" Start=\"0\" Length=\"1.5\"><![CDATA[x]]></Note><!-- c --></Riff>",
        "<Infos><SampleInfo><Info DBName=\"ORVOBg\" RootNote=\"40\" Tune=\"-3\" Gain=\"1.0\"/></SampleInfo></Infos>",
    };
    int n = 0;
    for (auto* text : documents)
    {
        const std::string body (text);
        // The position in the table becomes the kind byte, so reordering the documents changes
        // their kinds. Five documents give 0 to 4; the modulus would first wrap at a tenth.
        save (root + "/xml/doc" + std::to_string (n), std::vector<uint8_t> (body.begin(), body.end()), 0, n % 9);
        ++n;
    }

    fileReaderSeeds (root);

    juce::MemoryBlock chunk;
    // Reuses the QNE_STATE document by its index. If it did not parse, the chunk would stay empty
    // and so would the seed.
    if (auto state = juce::parseXML (documents[1]))
        QNStateChunk::wrap (*state, chunk);
    const auto* c = static_cast<const uint8_t*> (chunk.getData());
    save (root + "/chunk/state", std::vector<uint8_t> (c, c + chunk.getSize()));

    // A whole saved state, and the same with a chord bank from the chord seeds.
    // The table reads its settings from the scratch folder's user folders.
    std::system (("mkdir -p '" + root + "/state'").c_str());
    // Has to run before the list is constructed.
    fuzzing::scratch();
    QNGParameterList list { nullptr, nullptr, nullptr };
    fuzzing::applyDefaults (list);
    auto state = list.saveState();
    // Plain XML text, unlike the wrapped chunk above. It is saved before the bank is added, since
    // that changes this same state object.
    save (root + "/state/default", bytesOf (state->toString()));
    const auto bankFiles = juce::File (root + "/chords").findChildFiles (juce::File::findFiles, false);
    if (! bankFiles.isEmpty())
        if (auto bank = juce::parseXML (bankFiles.getFirst()))
        {
            // The state element takes ownership of the bank and deletes it, hence the release.
            state->addChildElement (bank.release());
            save (root + "/state/chords", bytesOf (state->toString()));
        }
    return 0;
}
