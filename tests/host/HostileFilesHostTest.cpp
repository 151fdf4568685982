/*
 * Plants broken, oversized and blocking files where the plug-in reads them, renders a short clip
 * with orvo-host as a separate process, and judges the plug-in by the exit code, the merged output
 * and, where a note is played, the loudness of the WAV. The input has to be in place before
 * HostRunner::run, because the process reads it while it runs. The tests share TempRoot and the
 * installed settings, so the two that disturb the settings call HostInstall::sines() once more at
 * the end. A hang fails as well: the host is killed at the time limit and gives exit code -1.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "QNStateChunk.h"
#include "QNSystemFolders.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "support/RepeatedText.h"
#include "support/StderrCapture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace hostilefiles
{
/** Type, size and content of a file, to show that nothing wrote to it. */
std::string fingerprint (const juce::File& file)
{
    // stat looks at the file without opening it; opening a FIFO to read would block until
    // something opened it for writing.
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return "missing";
    // A FIFO, a device or a file above 1 MiB is told by mode and size alone. The text inputs stay
    // below that limit and are compared byte for byte: the largest, 100,000 pieces of 10
    // characters, comes to about 1,000,000 of 1,048,576 bytes. Longer inputs would lose the
    // content check.
    if (! S_ISREG (info.st_mode) || info.st_size > 1024 * 1024)
        return std::to_string (info.st_mode) + " " + std::to_string (info.st_size);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

// Highest magnitude in the first channel. No file or no channel counts as silence, so a render
// that wrote nothing fails the callers' loudness check instead of stopping the test.
float peak (const juce::File& wav)
{
    if (! wav.existsAsFile())
        return 0.0f;
    const auto buffer = HostRunner::readWav (wav);
    return buffer.getNumChannels() > 0 ? buffer.getMagnitude (0, 0, buffer.getNumSamples()) : 0.0f;
}
} // namespace hostilefiles


// The documents a new instance reads at start-up (a settings file, the default
// chord bank, riff, tab and sample tuning file) and the host's state chunk all
// hold the same hostile input: the plug-in refuses each with a reason, leaves
// the files alone and plays. One render per input covers the six documents.
TEST (HostileFilesHost, EveryStartUpDocumentRefusedAndThePlugInPlays)
{
    // How a case's file is made. Only text has a body to write; the other two test what happens
    // before any parsing.
    enum class Make
    {
        text,
        // A length with no data written behind it: cheap to create, but a reader that loads the
        // whole file would have to take in 1 GiB.
        sparse,
        // A reader that opens this without looking at its type first waits for a writer that never
        // comes.
        fifo
    };
    const struct
    {
        const char* name;
        Make make;
        // Writes the hostile text under the given root tag, so one case suits all the documents
        // and the state chunk. Null for sparse and fifo, so it may be called only after checking
        // for Make::text.
        std::string (*body) (const char* root);
    } cases[] = {
        { "instruction", Make::text, [] (const char* r) { return std::string ("<") + r + "><?a?>text</" + r + ">"; } },
        { "nesting", Make::text, [] (const char* r) { return std::string ("<") + r + ">" + repeated ("<a>", 300000); } },
        { "quoted-close", Make::text,
          [] (const char* r) { return std::string ("<") + r + ">" + repeated ("<a x=\"/>\">", 100000); } },
        { "utf8", Make::text, [] (const char* r) { return std::string ("<") + r + " Name=\"\xff\xfe\xc3\"/>"; } },
        { "sparse-1GB", Make::sparse, nullptr },
        { "fifo", Make::fifo, nullptr },
    };

    const auto folder = HostInstall::sines();
    const auto norvik = QNSystemFolders::getApplicationsFolder().getChildFile ("Norvik");
    // A piece of each document's complaint line.
    const struct
    {
        juce::File file;
        const char* root;
        const char* complaint;
    } documents[] = {
        { QNProperty::getSettingsFile ("info", "ORVO"), "plist", "settings file not read" },
        { norvik.getChildFile ("Chord Banks/Default.chords"), "Chords", "default chord bank" },
        { norvik.getChildFile ("Riffs/Zuvaza/Default.griff"), "Riff", "default riff" },
        { norvik.getChildFile ("Tabs/Zuvaza/Welcome.gpx"), "GPIF", "Tabs/Zuvaza/Welcome.gpx" },
        { norvik.getChildFile ("ORVO/Tune/Tune_Default.ORVOBg"), "Infos", "Tune/Tune_Default.ORVOBg not loaded: " },
    };
    // Note 69 goes on at tick 0 and off at tick 960, which is half a second at 120 BPM, so it
    // sounds for the length of the render.
    auto midi = HostInstall::midiFile ("hostile-files.mid", { { 0, 0x90, 69, 100 }, { 960, 0x80, 69, 0 } });

    for (const auto& c : cases)
    {
        // Runs parallel to documents: entry i is the fingerprint of documents[i], taken after the
        // file is planted and before the host starts.
        std::vector<std::string> before;
        for (const auto& d : documents)
        {
            // Clears what the previous case left; mkfifo fails on a path that exists.
            d.file.deleteFile();
            // Neither mkfifo nor truncate creates folders.
            d.file.getParentDirectory().createDirectory();
            if (c.make == Make::text)
            {
                const auto body = c.body (d.root);
                // Written as raw bytes with an explicit size, so the invalid UTF-8 reaches the
                // disk unconverted.
                d.file.replaceWithData (body.data(), body.size());
            }
            else if (c.make == Make::sparse)
            {
                d.file.create();
                ASSERT_EQ (::truncate (d.file.getFullPathName().toRawUTF8(), (off_t) 1 << 30), 0);
            }
            else
            {
                ASSERT_EQ (::mkfifo (d.file.getFullPathName().toRawUTF8(), 0600), 0);
            }
            before.push_back (hostilefiles::fingerprint (d.file));
        }

        juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(),
                                 "--out", "", "--rate", "44100", "--block", "512", "--seconds", "0.5", "--wait", "90" };
        const auto out = TempRoot::get().getChildFile (juce::String ("hostile-files-") + c.name + ".wav");
        // Index 6 is the value that follows \"--out\"; an argument inserted before it moves the
        // index.
        args.set (6, out.getFullPathName());
        // The state chunk joins only the text cases, as the others have no body to put in it.
        if (c.make == Make::text)
            args.addArray ({ "--state-in", HostInstall::hostStateWithChunk (juce::String ("chunk-") + c.name, c.body ("QNE_STATE"))
                                                .getFullPathName() });

        const auto r = HostRunner::run (args);
        EXPECT_EQ (r.exitCode, 0) << c.name << "\n" << r.output;
        EXPECT_GT (hostilefiles::peak (out), 0.01f) << c.name << "\n" << r.output;
        for (size_t i = 0; i < std::size (documents); ++i)
        {
            EXPECT_TRUE (r.output.contains (documents[i].complaint)) << c.name << ": " << documents[i].root << "\n"
                                                                     << r.output;
            // Catches a plug-in that replaces or rewrites a document it could not read, for
            // instance by saving defaults over it.
            EXPECT_EQ (hostilefiles::fingerprint (documents[i].file), before[i]) << c.name << ": " << documents[i].root;
        }
        if (c.make == Make::text)
        {
            // This is the refusal of the state chunk. The comparison is case-sensitive, so the
            // \"not loaded\" in the tuning file's complaint does not satisfy it.
            EXPECT_TRUE (r.output.contains ("Not loaded")) << c.name << "\n" << r.output;
        }
    }

    for (const auto& d : documents)
        d.file.deleteFile();
    // The settings file was among the documents just deleted, so the install is set up again for
    // the tests that follow.
    HostInstall::sines();
}

// A state naming something that is no tab file as its tab, and no sample
// tuning file as its tuning: a FIFO, the zero device, a folder (a nesting
// bomb for the tuning), a 2 GB sparse file. The plug-in refuses each at once
// with the reason, keeps playing and the host ends normally.
TEST (HostileFilesHost, TabAndTuningPathsThatAreNoSuchFileAreRefusedAndThePlugInPlays)
{
    HostInstall::sines();
    auto midi = HostInstall::midiFile ("hostile-tab.mid", { { 0, 0x90, 69, 100 }, { 960, 0x80, 69, 0 } });
    const auto place = TempRoot::get().getChildFile ("hostile-tab");
    const struct
    {
        const char* name;
        juce::File path;
        const char* reason;
        juce::File tuning;
        // Looked for only in the tuning file's own line, not in the whole output.
        const char* tuningReason;
    } cases[] = {
        { "fifo", place.getChildFile ("fifo.gp5"), "not a regular file", place.getChildFile ("fifo.ORVOBg"), "not a regular file" },
        { "zero-device", juce::File ("/dev/zero"), "not a regular file", juce::File ("/dev/zero"), "not a tuning file" },
        { "folder", place.getChildFile ("folder.gpx"), "not a regular file", place.getChildFile ("nesting.ORVOBg"), "deep" },
        { "sparse-2GB", place.getChildFile ("sparse.gp5"), "too large", place.getChildFile ("sparse.ORVOBg"), "too large" },
    };
    // The table above holds paths only, so the folder can still be emptied here; FIFOs left by an
    // earlier run would make mkfifo fail.
    place.deleteRecursively();
    // A folder with a tab file's extension. Creating it also creates its parent, which the FIFOs
    // and files below need.
    ASSERT_TRUE (place.getChildFile ("folder.gpx").createDirectory());
    // The setup picks rows by position: 0 is the FIFO pair, 2 the folder and nesting, 3 the sparse
    // pair. Row 1 uses a device that already exists. Reordering the table means changing these
    // indices.
    ASSERT_EQ (::mkfifo (cases[0].path.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::mkfifo (cases[0].tuning.getFullPathName().toRawUTF8(), 0600), 0);
    const auto nesting = "<Infos>" + repeated ("<a>", 300000);
    ASSERT_TRUE (cases[2].tuning.replaceWithData (nesting.data(), nesting.size()));
    for (const auto& sparse : { cases[3].path, cases[3].tuning })
    {
        ASSERT_TRUE (sparse.create());
        // The cast comes before the shift: 2 << 30 is 2,147,483,648, one more than a 32-bit int
        // can hold.
        ASSERT_EQ (::truncate (sparse.getFullPathName().toRawUTF8(), (off_t) 2 << 30), 0);
    }

    for (const auto& c : cases)
    {
        // One state carries both bad paths, so a single render shows that refusing the tab does
        // not keep the tuning from being tried and reported. The paths enter the XML unescaped and
        // must not contain quotes, < or &.
        const auto state = HostInstall::hostStateWithChunk (
            juce::String ("tab-") + c.name, "<QNE_STATE><Tab-Path Value=\"" + c.path.getFullPathName().toStdString()
                                                 + "\"/><Tune-Path Value=\"" + c.tuning.getFullPathName().toStdString()
                                                 + "\"/></QNE_STATE>");
        const auto out = TempRoot::get().getChildFile (juce::String ("hostile-tab-") + c.name + ".wav");
        const auto r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(),
                                          "--out", out.getFullPathName(), "--rate", "44100", "--block", "512",
                                          "--seconds", "0.5", "--wait", "90", "--state-in", state.getFullPathName() });
        EXPECT_EQ (r.exitCode, 0) << c.name << "\n" << r.output;
        EXPECT_GT (hostilefiles::peak (out), 0.01f) << c.name << "\n" << r.output;
        EXPECT_TRUE (r.output.contains ("tab " + c.path.getFullPathName() + ": The tab file could not be read"))
            << c.name << "\n" << r.output;
        EXPECT_TRUE (r.output.contains (c.reason)) << c.name << "\n" << r.output;
        // In most rows tab and tuning share a reason, so a search of the whole output could be met
        // by the tab's complaint alone. Taking the tuning line first ties the reason to the right
        // file.
        const auto tuningLine = StderrCapture::lineFrom (r.output.toStdString(),
                                                         "sample tuning file " + c.tuning.getFullPathName().toStdString() + " not loaded: ");
        EXPECT_NE (tuningLine.find (c.tuningReason), std::string::npos) << c.name << "\n" << r.output;
    }
    place.deleteRecursively();
}

// A state file that holds no plug-in state (JUCE's hosting would drop it
// without a word) is said and left out, for --state-in and --state-at; the
// render goes on with what the plug-in has.
TEST (HostileFilesHost, AStateFileWithoutAPlugInStateIsSaidAndLeftOut)
{
    HostInstall::sines();
    const auto garbage = TempRoot::get().getChildFile ("garbage.state");
    ASSERT_TRUE (garbage.replaceWithText ("this is no state\n"));
    const auto out = TempRoot::get().getChildFile ("garbage-state.wav");
    // The number before the colon is a time in seconds; 0.1 lies within the half-second render, so
    // the state is reached. No MIDI is given, so loudness is not checked.
    for (const auto& option : { juce::StringArray { "--state-in", garbage.getFullPathName() },
                                juce::StringArray { "--state-at", "0.1:" + garbage.getFullPathName() } })
    {
        juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--out", out.getFullPathName(), "--seconds", "0.5" };
        args.addArray (option);
        const auto r = HostRunner::run (args);
        EXPECT_EQ (r.exitCode, 0) << r.output;
        // option[0] is the option's name: the message has to say which argument brought the file.
        EXPECT_TRUE (r.output.contains (option[0] + ": " + garbage.getFullPathName() + " holds no plug-in state"))
            << r.output;
    }
}

// A damaged instrument database names its file on standard error and in the
// state the host saves, and the instrument plays from the other database.
TEST (HostileFilesHost, DamagedDatabaseIsNamedAndAnotherPlays)
{
    const auto sines = HostInstall::database ("sines", { "--sines", "ORVOBg" });
    const auto other = HostInstall::database ("sines-nk", { "--sines", "ORVONk" });
    auto midi = HostInstall::midiFile ("damaged-db.mid", { { 0, 0x90, 69, 100 }, { 960, 0x80, 69, 0 } });

    const struct
    {
        const char* name;
        // False overwrites the configuration file with text; true leaves it whole and cuts a data
        // file short.
        bool cutPack;
    } cases[] = { { "garbage-config", false }, { "pack-cut", true } };

    for (const auto& c : cases)
    {
        auto folder = TempRoot::get().getChildFile (juce::String ("damaged-") + c.name);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        // Stays an empty File until something has been damaged, and then names the file the host
        // must complain about.
        juce::File damaged;
        for (const auto& source : { sines, other })
            for (const auto& entry : juce::RangedDirectoryIterator (source, false, "ORVO*", juce::File::findFiles))
            {
                // Both databases land in one folder, which works because their file names start
                // with different prefixes.
                const auto copy = folder.getChildFile (entry.getFile().getFileName());
                ASSERT_TRUE (entry.getFile().copyFileTo (copy));
                // ORVONk is copied whole, as it is the database the instrument must fall back on.
                if (! copy.getFileName().startsWith ("ORVOBg"))
                    continue;
                const bool isConfig = copy.getFileName().endsWith ("_DBConfig.cf");
                if (! c.cutPack && isConfig)
                {
                    copy.replaceWithText ("this is not a sample database\n");
                    damaged = copy;
                }
                else if (c.cutPack && ! isConfig && damaged == juce::File())
                {
                    // Keeps the first tenth, so the file still exists and opens but most of its
                    // data is gone. Only the first such file met is cut; directory order is not
                    // fixed, so damaged records which one it was.
                    ASSERT_EQ (::truncate (copy.getFullPathName().toRawUTF8(), (off_t) (copy.getSize() / 10)), 0);
                    damaged = copy;
                }
            }
        // Without this check, a change of file names could leave both databases whole and the test
        // would fail later with a misleading message.
        ASSERT_NE (damaged, juce::File()) << c.name;
        ASSERT_TRUE (folder.getChildFile ("ORVONk_DBConfig.cf").existsAsFile());
        // Points the plug-in at the mixed folder, so it belongs after the copying and before the
        // run.
        ASSERT_TRUE (HostInstall::writeSettings (folder, false, 16384));

        const auto out = TempRoot::get().getChildFile (juce::String ("damaged-") + c.name + ".wav");
        const auto state = TempRoot::get().getChildFile (juce::String ("damaged-") + c.name + ".state");
        const auto r = HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(),
                                          "--out", out.getFullPathName(), "--rate", "44100", "--block", "512",
                                          "--seconds", "1", "--wait", "90", "--state-out", state.getFullPathName() });
        EXPECT_EQ (r.exitCode, 0) << c.name << "\n" << r.output;
        EXPECT_TRUE (r.output.contains (damaged.getFullPathName())) << c.name << "\n" << r.output;
        EXPECT_TRUE (r.output.contains ("playing ORVONk instead")) << c.name << "\n" << r.output;
        EXPECT_GT (hostilefiles::peak (out), 0.01f) << c.name;

        // The state the host keeps says what happened and still holds the chosen database.
        juce::MemoryBlock saved;
        ASSERT_TRUE (state.loadFileAsData (saved)) << c.name;
        // The saved state is unpacked in layers: JUCE's binary form gives the host's XML, its
        // IComponent element holds the plug-in's chunk as text, and QNStateChunk::unwrap turns
        // that chunk into the plug-in's own document.
        const auto host = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (host, nullptr) << c.name;
        juce::MemoryBlock chunk;
        // This reads JUCE's own encoding, which starts with the byte count and a dot; ordinary
        // Base64 text would be refused.
        ASSERT_TRUE (chunk.fromBase64Encoding (host->getChildElementAllSubText ("IComponent", {}))) << c.name;
        juce::String error;
        const auto document = QNStateChunk::unwrap (chunk.getData(), (int) chunk.getSize(), error);
        ASSERT_NE (document, nullptr) << error;
        const auto* status = document->getChildByName ("Load-Status");
        ASSERT_NE (status, nullptr) << c.name;
        EXPECT_NE (status->getStringAttribute ("Value"), "Success") << c.name;
        // Expected in both cases: even when a data file was cut, the report names the database by
        // its configuration file, while standard error gives the path of the damaged file.
        EXPECT_TRUE (status->getStringAttribute ("Report").contains ("ORVOBg_DBConfig.cf")) << c.name;
        EXPECT_TRUE (status->getStringAttribute ("Report").contains ("playing ORVONk instead")) << c.name;
        const auto* db = document->getChildByName ("DBName");
        ASSERT_NE (db, nullptr) << c.name;
        // The fallback must not replace the user's choice in the saved state, or a project would
        // stay on ORVONk even after ORVOBg was repaired.
        EXPECT_EQ (db->getStringAttribute ("Value"), "ORVOBg") << c.name;
    }
    // The settings still point at the last damaged folder, so the ordinary install is put back for
    // later tests.
    HostInstall::sines();
}
