/*
 * Checks the settings store, which keeps string values under keys in plist files, one file for
 * each group and app code. The fixture empties the temporary root before each test. Most tests
 * then put a text on disk with writeInfo, go through read and set, and compare the file with what
 * storeLayout builds, so the expected layout is spelled out mainly there. A read that finds
 * nothing returns a marker text, "FileNotFound" or "KeyNotFound", in place of the value. The
 * failed write test changes limits of the whole process and has to put them back before it ends.
 */
#include <gtest/gtest.h>

#include "QNProperty.h"
#include "QNSystemFolders.h"
#include "TempRoot.h"

#include <csignal>
#include <iostream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace
{
const juce::String crlf ("\r\n");
// Includes the empty line that the store leaves between the declaration and the root element.
const juce::String header ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n");
// Used for input only: a rewrite drops the DOCTYPE, as the test of the one-line file expects.
const juce::String appleDoctype (
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">");

class SettingsStore : public ::testing::Test
{
protected:
    void SetUp() override { TempRoot::clear(); }

    static juce::File configs (const juce::String& appFolder = "ORVO")
    {
        return QNSystemFolders::getApplicationsFolder().getChildFile ("Norvik/" + appFolder + "/Configs");
    }

    /** Writes a settings file of the ORVO "info" group with the given text. */
    static juce::File writeInfo (const juce::String& text)
    {
        auto file = QNProperty::getSettingsFile ("info", "ORVO");
        file.getParentDirectory().createDirectory();
        // The nullptr keeps JUCE from converting line breaks, so the file holds exactly the given
        // text, be it "\n", "\r\n" or a single line.
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    /** A file as the store writes it, holding the given pairs. */
    static juce::String storeLayout (std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        // Values go in as they stand, without escaping, so a caller that expects an ampersand
        // passes it already escaped. The order of the pairs is the order in the file, and no pairs
        // give an empty dict.
        juce::String s = header + "<plist version=\"1.0\">" + crlf + "  <dict>" + crlf;
        for (const auto& [k, v] : pairs)
            s << "    <key>" << k << "</key>" << crlf << "    <string>" << v << "</string>" << crlf;
        return s + "  </dict>" + crlf + "</plist>" + crlf;
    }

    // Returns a marker as plain text, so values and markers are compared in the same way.
    static juce::String read (const juce::String& key) { return QNProperty::readKey ("info", "ORVO", key).toString(); }
    // Drops the result of setKey; tests that care about success or refusal call setKey themselves.
    static void set (const juce::String& key, const juce::String& value) { QNProperty::setKey ("info", "ORVO", key, value); }
    static juce::String bytes (const juce::File& f) { return f.loadFileAsString(); }
};

TEST_F (SettingsStore, FileLocationFollowsTheAppCodeAndTheExtRule)
{
    const auto apps = QNSystemFolders::getApplicationsFolder();
    EXPECT_EQ (QNProperty::getSettingsFile ("inst", "ORVO"),
               apps.getChildFile ("Norvik/ORVO/Configs/com.norvik.ORVO.inst.plist"));
    // An extension app code names its folder by the part before the first "_"
    // and its file by the whole code.
    EXPECT_EQ (QNProperty::getSettingsFile ("info", "ORVO_ext1"),
               apps.getChildFile ("Norvik/ORVO/Configs/com.norvik.ORVO_ext1.info.plist"));
    // The ext part counts in upper case and after a second "_" as well. ORVO_x below has none, so
    // its folder carries the whole code.
    EXPECT_EQ (QNProperty::getSettingsFile ("info", "ORVO_A_EXT"),
               apps.getChildFile ("Norvik/ORVO/Configs/com.norvik.ORVO_A_EXT.info.plist"));
    EXPECT_EQ (QNProperty::getSettingsFile ("info", "ORVO_x"),
               apps.getChildFile ("Norvik/ORVO_x/Configs/com.norvik.ORVO_x.info.plist"));

    // Names that would leave the Configs folder give no file at all.
    for (auto [group, app] : { std::pair ("", "ORVO"), std::pair ("info", ""), std::pair ("../info", "ORVO"),
                               std::pair ("info", ".."), std::pair ("info", "../x_ext") })
    {
        // A default juce::File stands for no path, and reading through such a name ends in the
        // same marker as a file that does not exist.
        EXPECT_EQ (QNProperty::getSettingsFile (group, app), juce::File()) << group << " " << app;
        EXPECT_EQ (QNProperty::readKey (group, app, "k").toString(), "FileNotFound");
    }

    configs().createDirectory();
    // Both app codes share one Configs folder but not one file: the key stored for ORVO_ext1 must
    // not show up under ORVO.
    QNProperty::getSettingsFile ("info", "ORVO_ext1").replaceWithText (storeLayout ({ { "HasCmInst", "1" } }));
    EXPECT_EQ (QNProperty::readKey ("info", "ORVO_ext1", "HasCmInst").toString(), "1");
    EXPECT_EQ (read ("HasCmInst"), "FileNotFound");
}

TEST_F (SettingsStore, WriteGivesTheExactLayout)
{
    // Starts with bare "\n" and no indent, so the first set has to bring the whole file into the
    // store's layout, not just add its pair.
    const auto file = writeInfo ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n</dict>\n</plist>\n");
    set ("InstDir", "/data/Orvo Samples");
    EXPECT_EQ (bytes (file), storeLayout ({ { "InstDir", "/data/Orvo Samples" } }));

    set ("BufSize", "8192");
    // A key that exists keeps its place: InstDir stays in front of BufSize, which was new and went
    // to the end.
    set ("InstDir", "/other");
    EXPECT_EQ (bytes (file), storeLayout ({ { "InstDir", "/other" }, { "BufSize", "8192" } }));
}

TEST_F (SettingsStore, HostWrittenOneLineFileComesBackReformatted)
{
    const auto file = writeInfo ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + appleDoctype
                                 + "<plist version=\"1.0\"><dict><key>BufSize</key><string>8192</string>"
                                   "<key>Flag</key><true/></dict></plist>");
    // Adding one key rewrites the whole file. The DOCTYPE goes, while the Flag entry survives
    // although its value is an element other than string.
    set ("Language", "English");

    juce::String expected = header + "<plist version=\"1.0\">" + crlf + "  <dict>" + crlf
                            + "    <key>BufSize</key>" + crlf + "    <string>8192</string>" + crlf
                            + "    <key>Flag</key>" + crlf + "    <true/>" + crlf
                            + "    <key>Language</key>" + crlf + "    <string>English</string>" + crlf
                            + "  </dict>" + crlf + "</plist>" + crlf;
    EXPECT_EQ (bytes (file), expected);
    EXPECT_EQ (read ("BufSize"), "8192");
    EXPECT_EQ (read ("Language"), "English");
}

TEST_F (SettingsStore, StoringTheValueAKeyHoldsLeavesTheFileAlone)
{
    // Not even reformatted: nothing is written. Another value is.
    const juce::String oneLine = "<plist version=\"1.0\"><dict><key>BufSize</key><string>8192</string>"
                                 "<key>Path</key><string>a &amp; b</string></dict></plist>";
    const auto file = writeInfo (oneLine);
    set ("BufSize", "8192");
    // The new value is compared with the decoded one: the file holds the ampersand in escaped
    // form, and this call still counts as no change.
    set ("Path", "a & b");
    EXPECT_EQ (bytes (file), oneLine);
    set ("BufSize", "4096");
    EXPECT_EQ (bytes (file), storeLayout ({ { "BufSize", "4096" }, { "Path", "a &amp; b" } }));
}

TEST_F (SettingsStore, ADictRootIsAcceptedAndKeptAsRoot)
{
    const auto file = writeInfo ("<dict><key>A</key><string>1</string></dict>");
    EXPECT_EQ (read ("A"), "1");
    set ("A", "2");
    // No plist element is put around a dict root, so each line sits one level further left than in
    // storeLayout.
    EXPECT_EQ (bytes (file), header + "<dict>" + crlf + "  <key>A</key>" + crlf + "  <string>2</string>" + crlf
                                 + "</dict>" + crlf);
}

TEST_F (SettingsStore, MarkersAndFilesTheStoreLeavesAlone)
{
    EXPECT_EQ (read ("InstDir"), "FileNotFound");

    // A missing file (and its folder) is created by the first write.
    EXPECT_TRUE (QNProperty::setKey ("info", "ORVO", "InstDir", "/x"));
    EXPECT_EQ (bytes (QNProperty::getSettingsFile ("info", "ORVO")), storeLayout ({ { "InstDir", "/x" } }));
    // The path must be free before a folder can take it.
    QNProperty::getSettingsFile ("info", "ORVO").deleteFile();

    // A folder where the file should be.
    QNProperty::getSettingsFile ("info", "ORVO").createDirectory();
    EXPECT_EQ (read ("InstDir"), "FileNotFound");
    EXPECT_FALSE (QNProperty::setKey ("info", "ORVO", "InstDir", "/x"));
    EXPECT_TRUE (QNProperty::getSettingsFile ("info", "ORVO").isDirectory());
    // The folder has to go again, since writeInfo below needs a file at this path.
    QNProperty::getSettingsFile ("info", "ORVO").deleteRecursively();

    struct Case { const char* text; const char* readsAs; bool setKeyWrites; };
    // The root decides. Empty or broken text and a foreign root are never written to, even where
    // the html case holds the very key. A plist that parses is written to, and one without a dict
    // ends up holding the key.
    const Case cases[] = {
        { "", "KeyNotFound", false },
        { "not xml at all", "KeyNotFound", false },
        { "<plist version=\"1.0\"><dict><key>A</key>", "KeyNotFound", false },       // truncated
        { "<plist version=\"1.0\"><dict><key>A</key><string>1</string></dict></plist>", "KeyNotFound", true },
        { "<plist version=\"1.0\"><array/></plist>", "KeyNotFound", true },          // plist without dict
        { "<html><body><key>InstDir</key><string>x</string></body></html>", "KeyNotFound", false },
    };
    for (const auto& c : cases)
    {
        const auto file = writeInfo (c.text);
        // Read before setKey, because a successful write would make the key appear.
        EXPECT_EQ (read ("InstDir"), c.readsAs) << c.text;
        EXPECT_EQ (QNProperty::setKey ("info", "ORVO", "InstDir", "/new"), c.setKeyWrites) << c.text;
        if (c.setKeyWrites)
            EXPECT_EQ (read ("InstDir"), "/new") << c.text;
        else
            EXPECT_EQ (bytes (file), c.text);
    }
}

TEST_F (SettingsStore, OnlyKeyElementsAreMatched)
{
    // A value whose text equals another key's name must not take over the lookup.
    writeInfo (storeLayout ({ { "Alias", "InstDir" }, { "InstDir", "/samples" } }));
    EXPECT_EQ (read ("InstDir"), "/samples");

    // The write has to find the same element as the read: changing the wrong one would damage
    // Alias, whose value comes first.
    set ("InstDir", "/moved");
    EXPECT_EQ (read ("InstDir"), "/moved");
    EXPECT_EQ (read ("Alias"), "InstDir");

    // Even in a dict where a stray value follows the look-alike.
    writeInfo ("<plist version=\"1.0\"><dict><key>Alias</key><string>InstDir</string><string>stray</string>"
               "<key>InstDir</key><string>/samples</string></dict></plist>");
    // A search by text alone would stop at the value of Alias and take the element after it,
    // giving "stray".
    EXPECT_EQ (read ("InstDir"), "/samples");
    set ("InstDir", "/moved");
    EXPECT_EQ (read ("InstDir"), "/moved");
    EXPECT_EQ (read ("Alias"), "InstDir");

    // Keys compare exactly and case-sensitively.
    EXPECT_EQ (read ("instdir"), "KeyNotFound");
    EXPECT_EQ (read ("InstDir "), "KeyNotFound");
}

TEST_F (SettingsStore, FirstOfDuplicateKeysWinsForReadAndWrite)
{
    const auto file = writeInfo (storeLayout ({ { "K", "first" }, { "K", "second" } }));
    EXPECT_EQ (read ("K"), "first");
    set ("K", "changed");
    // The second pair survives the rewrite: duplicates are neither merged nor removed.
    EXPECT_EQ (bytes (file), storeLayout ({ { "K", "changed" }, { "K", "second" } }));
}

TEST_F (SettingsStore, EmptyValueIsReplacedInPlace)
{
    // Both spellings of an empty element read as an empty value and not as a marker. The write
    // fills that element, so Language stays in front of BufSize; a pair added at the end would
    // reverse the order.
    for (const char* emptyValue : { "<string/>", "<string></string>" })
    {
        const auto file = writeInfo (juce::String ("<plist version=\"1.0\"><dict><key>Language</key>") + emptyValue
                                     + "<key>BufSize</key><string>1</string></dict></plist>");
        EXPECT_EQ (read ("Language"), "");
        set ("Language", "English");
        EXPECT_EQ (read ("Language"), "English");
        EXPECT_EQ (bytes (file), storeLayout ({ { "Language", "English" }, { "BufSize", "1" } }));
    }
}

TEST_F (SettingsStore, KeyWithoutValueIsNotAPair)
{
    // A key at the end of the dict, and a key directly followed by another key.
    const auto file = writeInfo ("<plist version=\"1.0\"><dict><key>A</key><key>B</key><string>b</string>"
                                 "<key>C</key></dict></plist>");
    // Taking the elements two by two would give A the text "B" as its value and lose the pair that
    // B really has.
    EXPECT_EQ (read ("A"), "KeyNotFound");
    EXPECT_EQ (read ("B"), "b");
    EXPECT_EQ (read ("C"), "KeyNotFound");

    // C is given a value here; what matters is that it can be read back and that B keeps its own.
    set ("C", "c");
    EXPECT_EQ (read ("C"), "c");
    EXPECT_EQ (read ("B"), "b");
}

TEST_F (SettingsStore, ValueHoldingAStructureIsLeftAlone)
{
    writeInfo ("<plist version=\"1.0\"><dict><key>L</key><array><string>x</string></array></dict></plist>");
    // A string in place of the array would destroy its content, so setKey refuses and returns
    // false. Reading still gives the text inside the array.
    EXPECT_FALSE (QNProperty::setKey ("info", "ORVO", "L", "flat"));
    EXPECT_EQ (read ("L"), "x");
}

TEST_F (SettingsStore, EscapedAndNonAsciiTextRoundTrips)
{
    const auto file = writeInfo (storeLayout ({}));
    const auto value = juce::String::fromUTF8 ("Rock & Roll <\xc3\xa9t\xc3\xa9> \"q\" ^` \xe5\x90\x89");
    set ("Folder", value);

    EXPECT_EQ (read ("Folder"), value);
    // Characters beyond ASCII become decimal references: the bytes c3 a9 are U+00E9, written as
    // 233, and e5 90 89 are U+5409, written as 21513. The caret and the backtick are written as
    // references too, 94 and 96.
    EXPECT_TRUE (bytes (file).contains (
        "<string>Rock &amp; Roll &lt;&#233;t&#233;&gt; &quot;q&quot; &#94;&#96; &#21513;</string>"))
        << bytes (file);

    // Keys with special characters work as well.
    set ("A&B", "1");
    EXPECT_EQ (read ("A&B"), "1");
}

TEST_F (SettingsStore, RewriteGoesThroughATemporaryFileAndLeavesNoneBehind)
{
    const auto file = writeInfo (storeLayout ({ { "InstDir", "/old" } }));
    set ("InstDir", "/new");
    // Lists files and folders alike, so a leftover of either kind next to the settings file would
    // raise the count above 1.
    const auto children = file.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false);
    ASSERT_EQ (children.size(), 1);
    EXPECT_EQ (children[0], file);
}

TEST_F (SettingsStore, FailedWriteLeavesTheOldFileIntact)
{
    const auto original = storeLayout ({ { "InstDir", "/old" } });
    const auto file = writeInfo (original);

    // A write that can only get part of the file onto the disk: a file size
    // limit below the new file's size (works for any user, root included).
    rlimit saved {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit fails
    // with an error that the store can handle.
    auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The XML declaration and its two line breaks take 42 bytes, so a limit of 40 stops the write
    // before the root element. Only the soft limit is lowered, because a user other than root
    // could not raise the hard one again.
    small.rlim_cur = 40;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);
    set ("InstDir", "/a/much/longer/folder/name/than/before");
    // The limit holds for every file the process writes, so it is lifted before the checks below,
    // which may print to a file themselves.
    setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);
    // Where standard error is a file the limit refused the warning too, which
    // leaves std::cerr failed for every later test of the process.
    std::cerr.clear();

    EXPECT_EQ (bytes (file), original);
    // One child means that the partly written temporary file was removed as well.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A folder without write permission (only meaningful for a non-root user).
    if (geteuid() != 0)
    {
        ASSERT_TRUE (file.getParentDirectory().setReadOnly (true, false));
        set ("InstDir", "/denied");
        // Write permission comes back before the checks; without it a later SetUp could not empty
        // this folder.
        file.getParentDirectory().setReadOnly (false, false);
        EXPECT_EQ (bytes (file), original);
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }
}

TEST_F (SettingsStore, WritersInOneProcessDoNotLoseEachOthersKeys)
{
    writeInfo (storeLayout ({}));
    auto writer = [] (const char* key)
    {
        // Each setKey reads the file, changes one key and writes all of it back. If two calls
        // overlapped, the later write would put back an old value of the other thread's key.
        for (int i = 0; i < 40; ++i)
            QNProperty::setKey ("info", "ORVO", key, juce::String (i));
    };
    std::thread a (writer, "A"), b (writer, "B");
    a.join();
    b.join();
    // The last value of the loop is 39. A smaller number or a marker would mean that the other
    // writer had overwritten this key with an older copy of the file.
    EXPECT_EQ (read ("A"), "39");
    EXPECT_EQ (read ("B"), "39");
}

TEST_F (SettingsStore, TypedReadsGiveTheDefaultInsteadOfAMarker)
{
    EXPECT_EQ (QNProperty::readInt ("info", "ORVO", "BufSize", 16384), 16384);   // no file
    EXPECT_EQ (QNProperty::readString ("inst", "ORVO", "InstDir", "none"), "none");

    struct Case { const char* stored; int expected; };
    // The whole text must be one integer; spaces around it and a sign are allowed. "12abc" and
    // "1.5" are not cut down to 12 and 1, and 99999999999 exceeds the int maximum of 2147483647,
    // so these give the default -1.
    const Case cases[] = {
        { "8192", 8192 }, { " 42 ", 42 }, { "-5", -5 }, { "+7", 7 }, { "0", 0 },
        { "", -1 }, { "abc", -1 }, { "12abc", -1 }, { "1.5", -1 }, { "99999999999", -1 }, { "-", -1 },
    };
    for (const auto& c : cases)
    {
        writeInfo (storeLayout ({ { "BufSize", c.stored } }));
        EXPECT_EQ (QNProperty::readInt ("info", "ORVO", "BufSize", -1), c.expected) << '"' << c.stored << '"';
    }

    EXPECT_EQ (QNProperty::readInt ("info", "ORVO", "Missing", 3), 3);
    EXPECT_EQ (QNProperty::readString ("info", "ORVO", "Missing", "dflt"), "dflt");
    // The file still holds the last case of the loop, "-". It is no number for readInt, but
    // readString returns it as stored, so this check depends on the order of the cases.
    EXPECT_EQ (QNProperty::readString ("info", "ORVO", "BufSize", "dflt"), "-");
    EXPECT_TRUE (QNProperty::isMarker (QNProperty::readKey ("info", "ORVO", "Missing")));
    EXPECT_FALSE (QNProperty::isMarker (QNProperty::readKey ("info", "ORVO", "BufSize")));
}
} // namespace
