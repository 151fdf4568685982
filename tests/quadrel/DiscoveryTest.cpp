/*
 * Checks how a scan sorts plug-in bundles into installed and not-installed lists, and checks the
 * catalogue it matches them against. The scan tests write bundles with chosen property lists into
 * a temporary folder that is emptied before each test, then call the static scanFolders directly,
 * with no host involved. The Lists it returns hold the accepted bundles, the catalogue products
 * left over, and messages about bundles that could not be used. Expected counts follow from the
 * catalogue's 28 products in nine classes, so adding a product or class changes several tests.
 */
#include "QuadrelTestSupport.h"

#include "QNBundleInfo.h"
#include "QNCatalogueData.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quadrel;
using namespace quadrel::test;

namespace
{
// Gives each scan test an empty plug-in folder that already exists, so whatever a scan lists as
// installed was put there by the test itself.
class Discovery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TempRoot::clear();
        folder = TempRoot::get().getChildFile ("plugins");
        folder.createDirectory();
    }

    // The path given for the binary doesn't exist, yet the scan accepts such bundles, so these
    // tests need no loadable plug-in. With withBinary false the scan leaves the bundle out and
    // names it among the problems.
    juce::File bundle (const juce::String& fileName, const juce::String& plist, bool withBinary = true)
    {
        return makeBundle (folder, fileName, plist, juce::File ("/nonexistent"), withBinary);
    }

    // Keeps the order of installedPlugins, so comparing the result with a list checks the sorting
    // as well as the contents.
    static juce::StringArray names (const QNPluginManager::Lists& lists)
    {
        juce::StringArray result;
        for (const auto& d : lists.installedPlugins)
            result.add (d.name);
        return result;
    }

    juce::File folder;
};

TEST (Catalogue, HoldsTwentyEightRecordsCoveringEveryClassWithThumbnails)
{
    const auto& catalogue = QNPluginManager::pluginProperties_;
    ASSERT_EQ (catalogue.size(), 28u);

    std::set<int> classes;
    for (const auto& [key, record] : catalogue)
    {
        classes.insert (record.pluginClass);
        // The map is searched by the name a bundle gives for itself, so a key that differed from
        // its record's productName would list the product under a wrong name.
        EXPECT_EQ (key, record.productName);
        EXPECT_TRUE (record.listName.endsWith (record.shortName)) << key;
        EXPECT_TRUE (record.pageUrl.endsWith ("/en/pro-pd.asp?id=" + juce::String (record.pageId))) << key;
        EXPECT_TRUE (record.description.isNotEmpty());

        // This is an ASSERT so that a record without image data ends the test here, before the
        // null pointer reaches the decoder.
        ASSERT_NE (record.thumbnailData, nullptr) << key;
        auto image = juce::ImageFileFormat::loadFrom (record.thumbnailData, (size_t) record.thumbnailSize);
        ASSERT_TRUE (image.isValid()) << key;
        EXPECT_EQ (image.getWidth(), 258);
        EXPECT_EQ (image.getHeight(), 516);
    }
    // Comparing sets proves that no class is empty and no record lies outside 0 to 8. The nine
    // groups expected of the scans below rest on this.
    EXPECT_EQ (classes, (std::set<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));

    // Every product's own bundle name passes the file-name rule.
    for (const auto& e : catalogue::entries)
        EXPECT_TRUE (QNPluginManager::passesFileNameRule (juce::File ("/x").getChildFile (juce::String (e.bundleStem) + ".vst")))
            << e.bundleStem;

    EXPECT_EQ (getPluginClassString (0), "Acoustic Zuvaza");
    EXPECT_EQ (getPluginClassString (8), "Free");
    // 9 and -1 lie just outside the two ends of the class range and must give the fallback text.
    EXPECT_EQ (getPluginClassString (9), "unknown type");
    EXPECT_EQ (getPluginClassString (-1), "unknown type");
}

// The second dot-separated part has to match as a whole, in any case: com.norvikx.cedar fails on
// the extra letter and norvik.cedar fails because its second part is cedar. A second dot is enough
// even with nothing after it, as org.Norvik. shows.
TEST (BundleIdentifier, NamesTheMakerByItsSecondPart)
{
    struct Case { const char* identifier; bool maker; };
    const Case cases[] = {
        { "com.norvik.cedar", true }, { "com.NORVIK.X", true }, { "org.Norvik.", true },
        { "norvik.cedar", false }, { "com.norvikx.cedar", false }, { "norvik", false }, { "", false },
        { "com.other.norvik", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QNBundleInfo::identifierNamesMaker (c.identifier), c.maker) << c.identifier;
}

TEST_F (Discovery, AppliesTheFileNameBundleAndCatalogueRules)
{
    struct Case { const char* file; juce::String plist; bool accepted; };
    // Every accepted row has a product name of its own, and the one repeated name, Norvik Spruce,
    // occurs only in rejected rows. Looking for the name in the result is therefore enough to tell
    // whether a row was accepted.
    const Case cases[] = {
        { "AZC.vst",    makePlist ("Norvik Cedar"),                        true  },
        { "MT7.VST",    makePlist ("Norvik Seven"),                        true  }, // extension in any case
        { "MTI.vst",    makePlist ("Norvik Iron", "com.NORVIK.iron"),      true  }, // maker word in any case
        { "AZ12.vst",   makePlist ("Norvik Twelve"),                       true  }, // five characters at most
        { "AZCED.vst",  makePlist ("Norvik Parlor"),                       true  },
        { "AZCEDA.vst", makePlist ("Norvik Spruce"),                       false }, // six characters
        { "azs.vst",    makePlist ("Norvik Spruce"),                       false }, // prefix in lower case
        { "QQS.vst",    makePlist ("Norvik Spruce"),                       false }, // not a maker prefix
        { "EZA.vst",    makePlist ("Norvik Amberline", "norvik.amber"),    false }, // one dot only
        { "EZJ.vst",    makePlist ("Norvik Jazzbox", "com.other.jazz"),    false }, // foreign identifier
        { "EZH.vst",    makePlist ("norvik hollow"),                       false }, // catalogue key is case-sensitive
        { "EZS.vst",    makePlist ("Norvik Nonesuch"),                     false }, // not in the catalogue
        { "ABx86.vst",  makePlist ("Norvik Upright"),                      false }, // x86 in the file name
        { "CNP.vst",    makePlist ("Norvik Pipa"),                         false }, // no binary (below)
        { "AZC.txt",    makePlist ("Norvik Finger"),                       false }, // not a bundle name
    };

    for (const auto& c : cases)
        bundle (c.file, c.plist, juce::String (c.file) != "CNP.vst");

    const auto lists = QNPluginManager::scanFolders (folder.getFullPathName());
    const auto found = names (lists);

    for (const auto& c : cases)
    {
        // The name is cut back out of the property list so that the table states it only once; the
        // first row gives Norvik Cedar.
        const auto name = c.plist.fromFirstOccurrenceOf ("<key>CFBundleName</key><string>", false, false)
                              .upToFirstOccurrenceOf ("<", false, false);
        EXPECT_EQ (found.contains (name), c.accepted) << c.file;
    }

    // Group order by class, names by character code within a class.
    EXPECT_EQ (found, juce::StringArray ({ "Norvik Cedar", "Norvik Parlor", "Norvik Twelve", "Norvik Iron", "Norvik Seven" }));
    // Cedar, Parlor and Twelve are class 0, Iron and Seven class 2. A class with nothing installed
    // gets no group, so a group's index is not its class: index 1 holds class 2.
    ASSERT_EQ (lists.installedGroups.size(), 2u);
    EXPECT_EQ (lists.installedGroups[0].pluginClass, 0);
    EXPECT_EQ (lists.installedGroups[1].pluginClass, 2);
    EXPECT_EQ (lists.installedGroups[1].properties[0].productName, "Norvik Iron");

    // Paths run parallel to the descriptions, which carry the bundle's facts.
    ASSERT_EQ (lists.pluginPaths.size(), (int) lists.installedPlugins.size());
    for (size_t i = 0; i < lists.installedPlugins.size(); ++i)
    {
        const auto& d = lists.installedPlugins[i];
        // An index into pluginPaths must pick the same plug-in in installedPlugins, so the two
        // have to be sorted and filtered together.
        EXPECT_EQ (lists.pluginPaths[(int) i], d.fileOrIdentifier);
        EXPECT_EQ (d.pluginFormatName, "VST");
        EXPECT_EQ (d.category, "Synth");
        EXPECT_EQ (d.manufacturerName, "Norvik");
        EXPECT_EQ (d.version, "1.0.0");
        EXPECT_TRUE (d.isInstrument);
    }

    // The bundle without a binary is named among the problems.
    EXPECT_TRUE (lists.problems.joinIntoString ("\n").contains ("CNP.vst"));
}

// Both bundles name the same product, so only one may be listed. The modification time decides,
// not the version or the file name: 2.0 wins while it is dated 2024, and 1.0, dated 2020, wins
// once the other is moved back to 2019.
TEST_F (Discovery, DuplicatesKeepTheNewestBundle)
{
    const auto older = bundle ("EBP.vst", makePlist ("Norvik Pick", "com.norvik.a", "1.0"));
    const auto newer = bundle ("EBP2.vst", makePlist ("Norvik Pick", "com.norvik.b", "2.0"));
    // The times are set after both bundles are written, because writing into a folder updates its
    // time.
    older.setLastModificationTime (juce::Time (2020, 1, 1, 0, 0));
    newer.setLastModificationTime (juce::Time (2024, 1, 1, 0, 0));

    auto lists = QNPluginManager::scanFolders (folder.getFullPathName());
    ASSERT_EQ (lists.installedPlugins.size(), 1u);
    EXPECT_EQ (lists.installedPlugins[0].version, "2.0");

    newer.setLastModificationTime (juce::Time (2019, 1, 1, 0, 0));
    lists = QNPluginManager::scanFolders (folder.getFullPathName());
    ASSERT_EQ (lists.installedPlugins.size(), 1u);
    EXPECT_EQ (lists.installedPlugins[0].version, "1.0");
}

TEST_F (Discovery, NotInstalledRecordsAreGroupedByClassInCatalogueOrder)
{
    bundle ("AZC.vst", makePlist ("Norvik Cedar"));
    bundle ("SLR.vst", makePlist ("Norvik Resonator"));

    const auto lists = QNPluginManager::scanFolders (folder.getFullPathName());
    // Two of the 28 products are installed, which leaves 26.
    EXPECT_EQ (lists.notInstalledPlugins.size(), 26u);

    // The flat list walks the catalogue in key order.
    for (size_t i = 1; i < lists.notInstalledPlugins.size(); ++i)
        EXPECT_LT (lists.notInstalledPlugins[i - 1].first.compare (lists.notInstalledPlugins[i].first), 0);

    // One group per class, ascending; names sorted within; nothing installed among them.
    ASSERT_EQ (lists.notInstalledGroups.size(), 9u);
    size_t total = 0;
    for (size_t g = 0; g < lists.notInstalledGroups.size(); ++g)
    {
        const auto& group = lists.notInstalledGroups[g];
        // Index and class agree here only because each of the nine classes still has a product
        // that is not installed. Installing all products of one class would shift the groups after
        // it.
        EXPECT_EQ (group.pluginClass, (int) g);
        for (size_t i = 0; i < group.plugins.size(); ++i)
        {
            EXPECT_EQ (group.plugins[i].second.pluginClass, group.pluginClass);
            EXPECT_NE (group.plugins[i].first, "Norvik Cedar");
            EXPECT_NE (group.plugins[i].first, "Norvik Resonator");
            // The first entry has no predecessor, and i - 1 would wrap round to a huge index
            // because i is unsigned.
            if (i > 0)
            {
                EXPECT_LT (group.plugins[i - 1].first.compare (group.plugins[i].first), 0);
            }
        }
        // The sum must match the flat list, so a product dropped from its group or listed in two
        // of them would show.
        total += group.plugins.size();
    }
    EXPECT_EQ (total, 26u);
}

// A folder without bundles, a path that doesn't exist and an empty path all give the same result:
// no installed groups and the whole catalogue as not installed.
TEST_F (Discovery, EmptyOrMissingFolderListsEveryProductAsNotInstalled)
{
    for (const auto& path : { folder.getFullPathName(), folder.getChildFile ("missing").getFullPathName(), juce::String() })
    {
        const auto lists = QNPluginManager::scanFolders (path);
        EXPECT_TRUE (lists.installedGroups.empty());
        EXPECT_EQ (lists.notInstalledPlugins.size(), 28u);
        EXPECT_EQ (lists.notInstalledGroups.size(), 9u);
    }
}

TEST_F (Discovery, SearchPathHoldsSeveralQuotedFolders)
{
    const auto second = TempRoot::get().getChildFile ("more plugins");
    // The bundle helper writes only into the fixture's own folder, so the second folder is filled
    // through makeBundle.
    makeBundle (second, "ENO.vst", makePlist ("Norvik Oud"));
    bundle ("AZC.vst", makePlist ("Norvik Cedar"));

    // Folders are separated by semicolons; the space after the separator and the quotes round a
    // path must not become part of it. The second folder has a space in its name.
    const auto lists = QNPluginManager::scanFolders (folder.getFullPathName() + "; \"" + second.getFullPathName() + "\"");
    EXPECT_EQ (names (lists), juce::StringArray ({ "Norvik Cedar", "Norvik Oud" }));
}

TEST_F (Discovery, BrokenAndHostilePropertyListsAreSkippedWithAMessage)
{
    juce::String deep;
    // 20000 elements are opened and none is closed. A parser that recurses for each level could
    // run out of stack, so the depth has to be limited. At 60,000 characters the text still has to
    // pass the size limit, which the 320,000 characters of padding below exceed.
    for (int i = 0; i < 20000; ++i)
        deep << "<a>";

    juce::String entityBomb = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">";
    // Each entity is ten references to the one before it, starting with b, which refers to a. The
    // ten characters of a become 100 in b and 10 to the power 11 in k, so the list must be refused
    // before anything is expanded.
    for (char c = 'b'; c <= 'k'; ++c)
        entityBomb << "<!ENTITY " << c << " \"" << juce::String::repeatedString (juce::String ("&") + juce::String::charToString (c - 1) + ";", 10) << "\">";
    entityBomb << "]><plist><dict><key>CFBundleName</key><string>&k;</string></dict></plist>";

    struct Case { const char* file; juce::String plist; const char* why; };
    const Case cases[] = {
        { "AZC.vst", "<plist><dict><key>CFBundleName</key><string>Norvik Cedar", "not read" },
        { "AZS.vst", "", "no readable" },
        { "AZP.vst", deep, "nested deeper" },
        { "EZA.vst", entityBomb, "declarations of its own" },
        { "EZH.vst", juce::String::repeatedString ("<!-- padding -->", 20000), "too large" },
        { "EZS.vst", "<plist><array><string>x</string></array></plist>", "no dict" },
    };

    for (const auto& c : cases)
        bundle (c.file, c.plist);

    // A folder and a FIFO where the file should be: neither is read.
    bundle ("EZJ.vst", {}).getChildFile ("Contents/Info.plist").createDirectory();
    const auto fifoBundle = bundle ("MTI.vst", {});
    // mkfifo fails if the path exists, so this relies on a bundle made with an empty property list
    // having no Info.plist. Nothing writes to the FIFO, so a plain blocking open by the scan would
    // hang the test.
    ASSERT_EQ (::mkfifo (fifoBundle.getChildFile ("Contents/Info.plist").getFullPathName().toRawUTF8(), 0600), 0);

    // Binary junk: bytes that are neither XML nor valid UTF-8.
    {
        juce::MemoryBlock junk;
        // The fixed seed gives the same bytes on every run, so a failure can be repeated.
        juce::Random random (42);
        for (int i = 0; i < 4096; ++i)
        {
            const auto byte = (char) random.nextInt (256);
            junk.append (&byte, 1);
        }
        bundle ("ABU.vst", {}).getChildFile ("Contents/Info.plist").replaceWithData (junk.getData(), junk.getSize());
    }

    // A key without a value and a value that is a structure are tolerated.
    bundle ("MTD.vst", "<plist><dict><key>CFBundleIdentifier</key><string>com.norvik.d</string>"
                       "<key>CFBundleVersion</key><dict><key>x</key></dict>"
                       "<key>CFBundleName</key><string>Norvik Drop</string><key>CFBundleVersion</key></dict></plist>");

    const auto lists = QNPluginManager::scanFolders (folder.getFullPathName());
    // One bad bundle must not stop the scan: the nine unusable ones are left out and the tolerated
    // one is still listed.
    EXPECT_EQ (names (lists), juce::StringArray ({ "Norvik Drop" }));

    const auto problems = lists.problems.joinIntoString ("\n");
    for (const auto& c : cases)
    {
        EXPECT_TRUE (problems.contains (c.file)) << c.file;
        EXPECT_TRUE (problems.contains (c.why)) << c.file << ": " << problems;
    }
    EXPECT_TRUE (problems.contains ("EZJ.vst"));
    EXPECT_TRUE (problems.contains ("MTI.vst"));
    EXPECT_TRUE (problems.contains ("ABU.vst"));
}
} // namespace
