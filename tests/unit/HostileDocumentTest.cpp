#include <gtest/gtest.h>

#include "QNDBFile.h"
#include "QNGStrumFiles.h"
#include "QNGuardedXml.h"
#include "QNProperty.h"
#include "QNReverbV1.h"
#include "QNRiff.h"
#include "QNRiffEditContext.h"
#include "QNRiffFile.h"
#include "QNRiffMidiImport.h"
#include "QNSamplePool.h"
#include "QNStateChunk.h"
#include "QNTabLoader.h"
#include "QNXmlView.h"
#include "support/StderrCapture.h"
#include "TempRoot.h"
#include "support/RepeatedText.h"
#include "support/RiffImport.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Kind = QNGuardedXml::Kind;

//==============================================================================
// The guard on its own: what passes and why the rest is refused.

TEST (GuardedXml, PassesSoundDocumentsWhateverTheirQuotedValuesHold)
{
    const char* const sound[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Riff Name=\"a\"/>",
        "\xef\xbb\xbf<Riff/>",
        "<?xml version=\"1.0\"?><!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"x.dtd\"><plist/>",
        "<?a?>\n<!-- c --><R a='/>' b=\">\" c=\"<x>\"><x/><y></y>text &amp; more</R>",
        "<R><![CDATA[<?not an instruction?> <a> </a>]]><!-- <?a?> --></R>",
        "<R a=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8\"/>",
    };

    for (const auto* text : sound)
    {
        auto result = QNGuardedXml::parse (text, std::strlen (text), Kind::riff);
        EXPECT_NE (result.root, nullptr) << text << ": " << result.error;
    }
}

TEST (GuardedXml, RefusesWhatTheParserCannotReadSafely)
{
    const struct
    {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        { "instruction then text", "<x><?a?>text</x>", "processing instruction" },
        { "instruction inside", "<x><y/><?a?></x>", "processing instruction" },
        { "text after prolog instruction", "<?a?>text<x/>", "text after" },
        { "nesting", repeated ("<a>", 300000), "nested deeper" },
        { "quoted /> nesting", repeated ("<a x=\"/>\">", 300), "nested deeper" },
        { "quoted > nesting", repeated ("<a x='>' >", 300), "nested deeper" },
        { "internal subset", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><x>&a;</x>", "declarations of its own" },
        { "bare entity", "<!ENTITY a \"b\"><x/>", "declaration" },
        { "overlong UTF-8", "<x a=\"\xc0\xaf\"/>", "UTF-8" },
        { "stray lead byte at the end", "<x/>\xe2\x82", "UTF-8" },
        { "surrogate", "<x a=\"\xed\xa0\x80\"/>", "UTF-8" },
        { "NUL", std::string ("<x/>\0<y/>", 9), "UTF-8" },
        { "unquoted attribute", "<x a=b/>", "quotes" },
        { "unterminated reference", "<r>&#X0", "reference" },
        { "reference to NUL", "<r a=\"&#0;\"/>", "reference" },
        { "bare ampersand", "<r>a & b</r>", "reference" },
        { "odd byte in a name", "<x><C)l a=\"<?x?>b\"/></x>", "malformed" },
        { "unterminated value", "<x a=\"b/>", "unterminated" },
        { "end tag first", "</x><x/>", "end tag" },
        { "no element", "<?xml version=\"1.0\"?>  ", "no document element" },
        { "empty", "", "empty" },
    };

    for (const auto& c : cases)
    {
        auto result = QNGuardedXml::parse (c.text.data(), c.text.size(), Kind::riff);
        EXPECT_EQ (result.root, nullptr) << c.name;
        EXPECT_TRUE (result.error.contains (c.reason)) << c.name << ": " << result.error;
    }
}

TEST (GuardedXml, CapsTheSizeOfEachKindBeforeReadingIt)
{
    const std::string big (QNGuardedXml::getSizeLimit (Kind::settings) + 1, ' ');
    EXPECT_TRUE (QNGuardedXml::check (big.data(), big.size(), Kind::settings).contains ("too large"));
    EXPECT_GT (QNGuardedXml::getSizeLimit (Kind::state), (size_t) 16 * 1024 * 1024);
}

// The plain-text files (translations, attack offsets) reach JUCE's string
// code, which sizes copies by the characters it decodes: a character in more
// bytes than it needs would overrun them, so only strict UTF-8 is read.
TEST (GuardedXml, PlainTextFilesAreReadOnlyAsStrictUtf8)
{
    TempRoot::clear();
    const auto file = TempRoot::get().getChildFile ("text.txt");
    const struct
    {
        const char* name;
        std::string bytes;
        bool read;
    } cases[] = {
        { "ASCII", "language: English\n", true },
        { "byte-order mark", "\xef\xbb\xbf\"OK\" = \"Okay\"", true },
        { "two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8\xf4\x8f\xbf\xbf", true },
        { "overlong in two bytes", "a\xc0\xaf", false },
        { "overlong in four bytes", "language: \xf0\x86\x9c\x9a", false },
        { "surrogate", "\xed\xa0\x80", false },
        { "beyond U+10FFFF", "\xf4\x90\x80\x80", false },
        { "cut short at the end", "ab\xe2\x82", false },
        { "NUL", std::string ("a\0b", 3), false },
    };

    for (const auto& c : cases)
    {
        file.replaceWithData (c.bytes.data(), c.bytes.size());
        juce::String text, error;
        EXPECT_EQ (QNGuardedXml::readTextFile (file, 1024, text, error), c.read) << c.name;
        if (c.read)
            EXPECT_EQ (text.getNumBytesAsUTF8(), c.bytes.size()) << c.name;
        else
            EXPECT_TRUE (text.isEmpty() && error.contains ("not UTF-8")) << c.name << ": " << error;
    }
}

//==============================================================================
// Every reader of documents, fed the same hostile files: each refuses with a
// reason, quickly, and leaves the file as it was.

struct Reader
{
    const char* name;
    const char* root;
    /** Reads the file as the product does; empty when it took the document. */
    std::function<juce::String (const juce::File&)> read;
};

struct HostileFile
{
    const char* name;
    std::function<void (const juce::File&, const char* root)> make;
};

void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

std::string fingerprint (const juce::File& file)
{
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return "missing";
    if (! S_ISREG (info.st_mode))
        return "special " + std::to_string (info.st_mode);
    if (info.st_size > 64 * 1024 * 1024)
        return "large " + std::to_string (info.st_size);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

class HostileDocuments : public ::testing::Test
{
protected:
    void SetUp() override { TempRoot::clear(); }
};

TEST_F (HostileDocuments, EveryReaderRefusesEveryHostileFileWithAReasonAndLeavesItAlone)
{
    const auto tuningFile = [] { return TempRoot::get().getChildFile ("Tune.ORVOCm"); };

    const Reader readers[] = {
        { "settings", "plist", [] (const juce::File&)
          {
              const auto value = QNProperty::readKey ("info", "ORVO", "Language");
              return QNProperty::isMarker (value) ? juce::String ("not read") : juce::String();
          } },
        { "chord bank", "Chords", [] (const juce::File& f)
          {
              juce::String error;
              return QNGStrumFiles::readDocument (f, "Chords", error) == nullptr ? error : juce::String();
          } },
        { "strum pattern", "Pattern", [] (const juce::File& f)
          {
              juce::String error;
              return QNGStrumFiles::readDocument (f, "Pattern", error) == nullptr ? error : juce::String();
          } },
        { "riff", "Riff", [] (const juce::File& f)
          {
              std::unique_ptr<juce::XmlElement> root;
              return QNRiffFile::parseRiffFile (f, root).getErrorMessage();
          } },
        { "state file", "QNE_STATE", [] (const juce::File& f)
          { return QNGuardedXml::parseFile (f, Kind::state).error; } },
        { "state chunk", "QNE_STATE", [] (const juce::File& f)
          {
              juce::MemoryBlock text, chunk;
              // A host hands over bytes: only a regular file of sane size becomes a chunk.
              struct stat info {};
              if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode)
                  || info.st_size > 256 * 1024 * 1024 || ! f.loadFileAsData (text))
                  return juce::String ("no chunk");
              juce::MemoryOutputStream out (chunk, false);
              out.writeInt ((int) QNStateChunk::magic);
              out.writeInt ((int) text.getSize());
              out.write (text.getData(), text.getSize());
              out.writeByte (0);
              out.flush();
              juce::String error;
              return QNStateChunk::unwrap (chunk.getData(), (int) chunk.getSize(), error) == nullptr ? error
                                                                                                       : juce::String();
          } },
        { "state chunk read as plain text", "QNE_STATE", [] (const juce::File& f)
          {
              juce::MemoryBlock text, chunk;
              struct stat info {};
              if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode)
                  || info.st_size > 256 * 1024 * 1024 || ! f.loadFileAsData (text))
                  return juce::String ("no chunk");
              QNStateChunk::wrapText ({ static_cast<const char*> (text.getData()), text.getSize() }, chunk);
              juce::String error;
              const auto checked = QNStateChunk::getText (chunk.getData(), (int) chunk.getSize(), error);
              QNXmlView view;
              if (checked.empty())
                  return error;
              return view.parse (checked.data(), checked.size()) ? juce::String() : juce::String ("not plain");
          } },
        { "tuning", "Infos", [] (const juce::File& f)
          {
              return QNSamplePool::getInstance()->loadTuning (f.getFullPathName()) ? juce::String()
                                                                                    : juce::String ("not read");
          } },
    };

    const HostileFile hostile[] = {
        { "instruction then text", [] (const juce::File& f, const char* root)
          { writeBytes (f, std::string ("<?xml version=\"1.0\"?><") + root + "><?a?>text</" + root + ">"); } },
        { "300,000 levels", [] (const juce::File& f, const char* root)
          { writeBytes (f, std::string ("<") + root + ">" + repeated ("<a>", 300000)); } },
        { "quoted /> in attributes", [] (const juce::File& f, const char* root)
          { writeBytes (f, std::string ("<") + root + ">" + repeated ("<a x=\"/>\">", 100000)); } },
        { "invalid UTF-8", [] (const juce::File& f, const char* root)
          { writeBytes (f, std::string ("<") + root + " Name=\"\xff\xfe\xc3\"/>"); } },
        { "entity bomb", [] (const juce::File& f, const char* root)
          {
              writeBytes (f, std::string ("<!DOCTYPE ") + root + " [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><"
                                 + root + " Name=\"&b;\"/>");
          } },
        { "1 GB sparse file", [] (const juce::File& f, const char*)
          {
              f.getParentDirectory().createDirectory();
              f.create();
              ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), (off_t) 1 << 30), 0);
          } },
        { "FIFO", [] (const juce::File& f, const char*)
          {
              f.getParentDirectory().createDirectory();
              ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
          } },
    };

    for (const auto& reader : readers)
    {
        for (const auto& input : hostile)
        {
            TempRoot::clear();
            const bool isSettings = std::string (reader.name) == "settings";
            const auto file = isSettings ? QNProperty::getSettingsFile ("info", "ORVO")
                                         : std::string (reader.name) == "tuning" ? tuningFile()
                                                                                  : TempRoot::get().getChildFile ("doc.xml");
            input.make (file, reader.root);
            const auto before = fingerprint (file);

            const auto reason = reader.read (file);

            EXPECT_TRUE (reason.isNotEmpty()) << reader.name << " took " << input.name;
            EXPECT_EQ (fingerprint (file), before) << reader.name << " changed " << input.name;
        }
    }

    TempRoot::clear();
}

// The files a state, a preset or the user names by path (a tab, a MIDI file to
// import, a reverb response, a database's packed sample file) may be anything:
// each reader refuses what is no regular file within its cap at once, with a
// reason, and never opens it for a blocking read.
TEST_F (HostileDocuments, PathsToFifosDevicesFoldersAndHugeFilesAreRefusedAtOnce)
{
    const struct
    {
        const char* name;
        /** Reads the path as the product does; the reason it refused it, or empty. */
        std::function<juce::String (const juce::File&)> read;
        /** Whether the reader has a size cap (a packed sample file reads by offset and has none). */
        bool capped = true;
    } readers[] = {
        { "tab", [] (const juce::File& f) { return QNTabLoader::loadFile (f).error; } },
        { "MIDI import",
          [] (const juce::File& f) { return importIntoOneMeasure (f.getFullPathName(), 0, 5).result.getErrorMessage(); } },
        { "reverb response", [] (const juce::File& f)
          {
              std::unique_ptr<QNIRData> response;
              return QNReverbV1::readUserResponse (f, response).getErrorMessage();
          } },
        { "sample database configuration", [] (const juce::File& f)
          {
              size_t size = 0;
              juce::String error;
              const auto block = QNGuardedXml::readFileResident (f, Kind::databaseConfig, size, error);
              return block == nullptr ? error : juce::String();
          } },
        { "packed sample file", [] (const juce::File& f)
          {
              QNDBFile record ("ORVOBg", "pack", f.getFullPathName().toStdString());
              return record.openCounted() ? juce::String() : juce::String ("not opened");
          },
          false },
    };

    const struct
    {
        const char* name;
        /** Makes the path; returns it. */
        std::function<juce::File (const juce::File& place)> make;
        bool regular = false;
    } paths[] = {
        { "FIFO", [] (const juce::File& place)
          {
              EXPECT_EQ (::mkfifo (place.getFullPathName().toRawUTF8(), 0600), 0);
              return place;
          } },
        { "the zero device", [] (const juce::File&) { return juce::File ("/dev/zero"); } },
        { "a link to the zero device", [] (const juce::File& place)
          {
              EXPECT_TRUE (juce::File ("/dev/zero").createSymbolicLink (place, true));
              return place;
          } },
        { "a folder", [] (const juce::File& place)
          {
              EXPECT_TRUE (place.createDirectory());
              return place;
          } },
        { "a 2 GB sparse file", [] (const juce::File& place)
          {
              place.create();
              EXPECT_EQ (::truncate (place.getFullPathName().toRawUTF8(), (off_t) 2 << 30), 0);
              return place;
          },
          true },
    };

    for (const auto& reader : readers)
        for (const auto& path : paths)
        {
            if (path.regular && ! reader.capped)
                continue;
            TempRoot::clear();
            const auto file = path.make (TempRoot::get().getChildFile ("named.gp5"));
            EXPECT_TRUE (reader.read (file).isNotEmpty()) << reader.name << " took " << path.name;
        }
    TempRoot::clear();
}

// A folder or a link that loops where a settings file, a chord bank or a riff
// should be is not taken for a missing file: each reader names it.
TEST_F (HostileDocuments, AFolderOrALinkLoopInPlaceOfADocumentIsNamed)
{
    const struct
    {
        const char* name;
        std::function<void (const juce::File&)> make;
    } places[] = {
        { "a folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory()); } },
        { "a link to itself", [] (const juce::File& f)
          {
              f.getParentDirectory().createDirectory();
              ASSERT_EQ (::symlink (f.getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8()), 0);
          } },
    };
    for (const auto& place : places)
    {
        SCOPED_TRACE (place.name);
        TempRoot::clear();
        // A group of its own: a settings file is said once per process, and
        // other tests put a folder in place of the usual one.
        const auto settings = QNProperty::getSettingsFile ("hostile", "ORVO");
        place.make (settings);
        StderrCapture capture;
        const auto value = QNProperty::readKey ("hostile", "ORVO", "Language");
        const auto& said = capture.release();
        EXPECT_TRUE (QNProperty::isMarker (value));
        EXPECT_NE (said.find ("settings file not read: " + settings.getFullPathName().toStdString()), std::string::npos);

        const auto bank = TempRoot::get().getChildFile ("Default.chords");
        place.make (bank);
        juce::String error;
        EXPECT_EQ (QNGStrumFiles::readDocument (bank, "Chords", error), nullptr);
        EXPECT_TRUE (error.startsWith ("not read: " + bank.getFullPathName())) << error;

        const auto riff = TempRoot::get().getChildFile ("Default.griff");
        place.make (riff);
        std::unique_ptr<juce::XmlElement> root;
        EXPECT_TRUE (QNRiffFile::parseRiffFile (riff, root).getErrorMessage().contains ("could not be read"));
    }
    TempRoot::clear();
}

TEST_F (HostileDocuments, SettingsWritesLeaveARefusedFileAsItWas)
{
    const auto file = QNProperty::getSettingsFile ("info", "ORVO");
    writeBytes (file, "<plist><dict><key>Language</key><string>English</string><?a?>x</dict></plist>");
    const auto before = fingerprint (file);

    QNProperty::setKey ("info", "ORVO", "Language", "German");

    EXPECT_EQ (fingerprint (file), before);
}
// A write that cannot complete (here a file size limit, as a full disk cuts it
// short; a read-only folder refuses it sooner) leaves the settings as they
// were and is said once on standard error.
TEST_F (HostileDocuments, ASettingsWriteThatCannotCompleteIsSaidAndLeavesTheFile)
{
    const auto file = QNProperty::getSettingsFile ("info", "ORVO");
    writeBytes (file, "<plist><dict><key>Language</key><string>English</string></dict></plist>");
    const auto before = fingerprint (file);

    rlimit saved {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &saved), 0);
    auto* const oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 32;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);
    StderrCapture capture;
    QNProperty::setKey ("info", "ORVO", "Language", "German");
    ::setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, oldHandler);
    const auto& said = capture.release();

    EXPECT_EQ (fingerprint (file), before);
    EXPECT_NE (said.find ("settings not saved (Language): cannot write " + file.getFullPathName().toStdString()),
               std::string::npos);
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*_temp*").size(), 0)
        << "no temporary file left behind";
}
} // namespace
