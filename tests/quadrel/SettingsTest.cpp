/*
 * Checks what the plug-in manager and the two property stores read from and write to disk. Two
 * separate files are involved: the product settings file, a property list holding the plug-ins
 * folder, and the host's own settings, which hold the known plug-in list. Most tests prepare a
 * file, construct a manager over it and compare the text before and after, since start-up must
 * leave existing files unchanged. The remaining ones check that a first start or a changed list
 * does get written, and that both stores produce the same bytes.
 */
#include "QuadrelTestSupport.h"

#include "QNPropertyV3.h"

#include "params/QNProperty.h"
#include "params/QNSystemFolders.h"

#include <gtest/gtest.h>

using namespace quadrel;
using namespace quadrel::test;

namespace
{
class HostSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before any settings are opened, so each test begins without a product file or a
        // host settings file.
        TempRoot::clear();
        settings.setStorageParameters (QNHostMainComponent::getHostSettingsOptions());
    }

    juce::File productFile() const { return ::QNProperty::getSettingsFile ("info", "Quadrel"); }

    juce::ApplicationProperties settings;
};

TEST_F (HostSettings, FirstStartWritesTheProductSettingsFileWithTheDefaultFolder)
{
    ASSERT_FALSE (productFile().exists());
    {
        // Constructing the manager is enough to create the file; no setter is called.
        QNPluginManager manager (settings);
        EXPECT_EQ (manager.getPluginsPath(), QNSystemFolders::getDefaultVst2Folder().getFullPathName());
    }

    // The whole text is compared, so key order, the document type and the absence of line breaks
    // are all fixed by this test.
    const auto expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"
                          "<plist version=\"1.0\"><dict><key>PluginsPath</key><string>"
                          + QNSystemFolders::getDefaultVst2Folder().getFullPathName() + "</string></dict></plist>";
    EXPECT_EQ (productFile().loadFileAsString(), expected);
    EXPECT_TRUE (productFile().getFullPathName().endsWith ("Norvik/Quadrel/Configs/com.norvik.Quadrel.info.plist"));

    // The plug-in's store reads the host's file.
    EXPECT_EQ (::QNProperty::readKey ("info", "Quadrel", "PluginsPath").toString(),
               QNSystemFolders::getDefaultVst2Folder().getFullPathName());
}

TEST_F (HostSettings, StoredFolderIsUsedOnlyWhenItExists)
{
    const auto folder = TempRoot::get().getChildFile ("my plugins");
    folder.createDirectory();

    struct Case { juce::String stored; juce::String expected; };
    // The stored path is used when the folder exists; a missing folder and a path that is not
    // absolute both give the default VST2 folder.
    const Case cases[] = {
        { folder.getFullPathName(), folder.getFullPathName() },
        { folder.getChildFile ("gone").getFullPathName(), QNSystemFolders::getDefaultVst2Folder().getFullPathName() },
        { "relative", QNSystemFolders::getDefaultVst2Folder().getFullPathName() },
    };

    for (const auto& c : cases)
    {
        writePluginsPath (c.stored);
        // Taken before the manager exists. In the fallback cases this shows that the default is
        // just used in memory and the unusable stored path stays in the file.
        const auto before = productFile().loadFileAsString();
        QNPluginManager manager (settings);
        EXPECT_EQ (manager.getPluginsPath(), c.expected) << c.stored;
        EXPECT_EQ (productFile().loadFileAsString(), before) << "an existing file is never rewritten";
    }
}

TEST_F (HostSettings, HostAndPlugInStoresWriteTheSameBytes)
{
    // The same starting file for the host's product and a plug-in's app code.
    const auto start = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                                     "<key>PluginsPath</key><string>/a</string></dict></plist>");
    for (auto* product : { "Quadrel", "PlugSide" })
    {
        auto f = ::QNProperty::getSettingsFile ("info", product);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (start);
    }

    // The first call replaces an existing key and the second adds a new one, so both kinds of edit
    // are compared. The ampersand needs escaping in XML, which both stores must do alike.
    QNPropertyV3().setKey ("info", "Quadrel", "PluginsPath", "/b & c");
    QNPropertyV3().setKey ("info", "Quadrel", "Other", "1");
    ::QNProperty::setKey ("info", "PlugSide", "PluginsPath", "/b & c");
    ::QNProperty::setKey ("info", "PlugSide", "Other", "1");

    const auto hostBytes = ::QNProperty::getSettingsFile ("info", "Quadrel").loadFileAsString();
    EXPECT_EQ (hostBytes, ::QNProperty::getSettingsFile ("info", "PlugSide").loadFileAsString());
    // The starting file had no line break after the declaration, so the CRLF shows that setting a
    // key writes the whole document anew.
    EXPECT_TRUE (hostBytes.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    // Each reads what the other wrote; markers are the shared ones.
    EXPECT_EQ (::QNProperty::readKey ("info", "Quadrel", "PluginsPath").toString(), "/b & c");
    EXPECT_EQ (QNPropertyV3().readKey ("info", "PlugSide", "Other").toString(), "1");
    // Key lookup is case-sensitive. Failure comes back as marker text rather than an empty value,
    // so callers have to compare against these exact strings.
    EXPECT_EQ (QNPropertyV3().readKey ("info", "Quadrel", "pluginspath").toString(), "KeyNotFound");
    EXPECT_EQ (QNPropertyV3().readKey ("info", "Nobody", "PluginsPath").toString(), "FileNotFound");

    // A missing file is created by the first write.
    QNPropertyV3().setKey ("info", "Nobody", "PluginsPath", "/x");
    EXPECT_EQ (::QNProperty::readKey ("info", "Nobody", "PluginsPath").toString(), "/x");
}

TEST_F (HostSettings, KnownPluginListSurvivesStartUp)
{
    const juce::String valid = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<KNOWNPLUGINS>\n"
                               "  <PLUGIN name=\"Norvik Cedar\" format=\"VST\" category=\"Synth\" manufacturer=\"Norvik\" "
                               "version=\"1.0\" file=\"/x/AZC.vst\" uid=\"1\" isInstrument=\"1\" fileTime=\"0\" "
                               "infoUpdateTime=\"0\" numInputs=\"0\" numOutputs=\"2\" isShell=\"0\"/>\n"
                               "  <BLACKLISTED id=\"/x/bad.vst\"/>\n</KNOWNPLUGINS>\n";

    // One readable list and one cut off in the middle of a tag; neither may be altered by starting
    // up.
    for (const auto& stored : { valid, juce::String ("<KNOWNPLUGINS><PLUGIN") })
    {
        TempRoot::clear();
        // A local object for each pass, because the fixture's one would keep the values of the
        // earlier pass in memory after the root is cleared.
        juce::ApplicationProperties props;
        props.setStorageParameters (QNHostMainComponent::getHostSettingsOptions());
        props.getUserSettings()->setValue ("pluginList", stored);
        props.saveIfNeeded();
        const auto file = props.getUserSettings()->getFile();
        // Loaded after saving, so the comparison is against the text as the properties file
        // formats it, not against the literal above.
        const auto before = file.loadFileAsString();
        {
            QNPluginManager manager (props);
            // The valid list counts as 1 because a blacklisted entry is not a plug-in type; the
            // damaged one loads as empty.
            EXPECT_EQ (manager.knownPluginList.getNumTypes(), stored == valid ? 1 : 0);
            // List changes are broadcast through the message loop, so an unwanted write-back would
            // show up during this time.
            pumpFor (50);
        }
        // Writes just when a value has changed, so a change the manager made in memory would reach
        // the file here and fail the comparison.
        props.saveIfNeeded();
        EXPECT_EQ (file.loadFileAsString(), before);
        EXPECT_TRUE (file.getFullPathName().endsWith ("config/Norvik/Norvik Host.settings"));
    }
}

TEST_F (HostSettings, AChangedKnownPluginListIsWrittenBack)
{
    {
        QNPluginManager manager (settings);
        juce::PluginDescription d;
        d.name = "Norvik Cedar";
        d.pluginFormatName = "VST";
        d.fileOrIdentifier = "/x/AZC.vst";
        manager.knownPluginList.addType (d);
        // The change message is delivered by the message loop, so the save cannot happen without
        // pumping. The wait ends as soon as the file appears, or after two seconds, and the last
        // check of the test decides which it was.
        pumpUntil ([&] { return settings.getUserSettings()->getFile().existsAsFile(); }, 2000);
    }

    // Reads the value from the properties object in memory; the file on disk is checked separately
    // at the end.
    auto stored = settings.getUserSettings()->getXmlValue ("pluginList");
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->hasTagName ("KNOWNPLUGINS"));
    ASSERT_NE (stored->getChildByName ("PLUGIN"), nullptr);
    EXPECT_EQ (stored->getChildByName ("PLUGIN")->getStringAttribute ("name"), "Norvik Cedar");
    EXPECT_TRUE (settings.getUserSettings()->getFile().existsAsFile()) << "saved at once, not after the delay";
}
} // namespace
