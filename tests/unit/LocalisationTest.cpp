/*
 * Checks how the interface texts are chosen and what the shipped translation file contains. The
 * Localisation tests write a small translation file into the test folder, run the language set-up
 * and look at three results: the selected language type, the strings JUCE then translates, and the
 * language name in the settings file. The TranslationFile tests skip the set-up and parse the
 * shipped file directly, first for its form and then for the wording of single entries.
 */
#include <gtest/gtest.h>

#include "LocalAppInfo.h"
#include "QNLocalisedStrings.h"
#include "QNProperty.h"
#include "TempRoot.h"

#include <cstdlib>

namespace
{
// Each test starts and ends with no language selected, because the selection is process-wide and
// would otherwise make the next test's set-up do nothing.
class Localisation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TempRoot::clear();
        QNLocalisedStrings::resetForTesting();
    }

    void TearDown() override { QNLocalisedStrings::resetForTesting(); }

    static juce::String appCode() { return juce::String (LocalAppInfo::getInstance()->getAppName()); }
    static juce::String folder() { return LocalAppInfo::getInstance()->getLocalisationPath(); }

    static void writeTranslation (const juce::String& text)
    {
        const juce::File dir (folder());
        dir.createDirectory();
        dir.getChildFile ("Translation_EN.txt").replaceWithText (text);
    }

    // Writes an empty settings dictionary so that the language has a file to be recorded in; where
    // the file is absent, the set-up does not create it.
    static juce::File createInfoFile()
    {
        auto file = QNProperty::getSettingsFile ("info", appCode());
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<plist version=\"1.0\"><dict></dict></plist>");
        return file;
    }

    // True when this call selected the language, false when one was selected already. The name
    // differs from the gtest hook SetUp only in case.
    static bool setUp() { return QNLocalisedStrings::initialiseLanguage (appCode(), folder()); }
};

// Takes the folder from ORVO_TEST_RESOURCES when that is set. Otherwise it climbs from this source
// file through tests/unit to tests and takes the resources folder beside it.
juce::File shippedTranslationFile()
{
    if (const char* dir = std::getenv ("ORVO_TEST_RESOURCES"))
        return juce::File (juce::String::fromUTF8 (dir)).getChildFile ("Translation_EN.txt");
    return juce::File (__FILE__).getParentDirectory().getParentDirectory().getSiblingFile ("resources/Translation_EN.txt");
}

TEST_F (Localisation, InstallsTheTranslationFileAndRecordsTheLanguage)
{
    createInfoFile();
    writeTranslation ("language: English\ncountries: gb us\n\n\"OK\" = \"Okay\"\n\"LoadSamplesFailed\" = \"Loading failed.\"\n");

    EXPECT_EQ (QNLocalisedStrings::langType_.load(), -1);
    EXPECT_TRUE (setUp());
    EXPECT_EQ (QNLocalisedStrings::langType_.load(), 0);
    EXPECT_EQ (juce::translate ("OK"), "Okay");
    EXPECT_EQ (juce::translate ("LoadSamplesFailed"), "Loading failed.");
    EXPECT_EQ (juce::translate ("ok"), "ok");           // keys are case-sensitive
    EXPECT_EQ (juce::translate ("Cancel"), "Cancel");   // no entry: the key itself
    EXPECT_EQ (QNProperty::readKey ("info", appCode(), "Language").toString(), "English");
}

TEST_F (Localisation, MissingFileGivesTheKeysBackAndCreatesNoSettings)
{
    // A missing translation file still counts as a selected language: the type goes from -1 to 0,
    // and a text falls back to its key.
    EXPECT_TRUE (setUp());
    EXPECT_EQ (QNLocalisedStrings::langType_.load(), 0);
    EXPECT_EQ (juce::translate ("LoadSamplesFailed"), "LoadSamplesFailed");
    EXPECT_FALSE (QNProperty::getSettingsFile ("info", appCode()).exists());
}

TEST_F (Localisation, SetUpRunsOncePerProcess)
{
    const auto info = createInfoFile();
    writeTranslation ("\"OK\" = \"First\"\n");
    EXPECT_TRUE (setUp());

    // A second processor finds the language selected: it neither rereads the
    // translation file nor writes the setting again.
    writeTranslation ("\"OK\" = \"Second\"\n");
    // A value the set-up would not write itself, so that a second write would show.
    QNProperty::setKey ("info", appCode(), "Language", "Changed");
    EXPECT_FALSE (setUp());
    EXPECT_EQ (juce::translate ("OK"), "First");
    EXPECT_EQ (QNProperty::readKey ("info", appCode(), "Language").toString(), "Changed");
}

TEST (TranslationFile, ShippedFileIsWellFormedAndCoversTheCoreKeys)
{
    const auto file = shippedTranslationFile();
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    const juce::LocalisedStrings strings (file, false);

    // Every entry line gives exactly one mapping: no duplicate keys, no entry
    // lost to a quoting mistake or an empty text.
    juce::StringArray lines;
    file.readLines (lines);
    int entryLines = 0;
    for (const auto& line : lines)
        if (line.trim().startsWithChar ('"'))
            ++entryLines;
    EXPECT_EQ (strings.getMappings().size(), entryLines);
    EXPECT_EQ (strings.getLanguageName(), "English");

    for (const char* key : { "LoadSamplesFailed", "Success", "VelSensC", "StrumTimeC", "OK", "Cancel",
                             "EditUnsavedWarning", "kbMode", "SeparateCycle", "SusC", "Main", "PresetPrev", "PresetNext",
                             "PresetSave", "PresetLoad", "Path", "LMTime", "Rat", "Lib", "Dist", "Type" })
    {
        // The empty fallback tells a missing key from a translated one, as the one-argument form
        // would give the key itself back.
        const auto text = strings.translate (key, {});
        EXPECT_TRUE (text.isNotEmpty()) << key;
    }
    EXPECT_NE (strings.translate ("LoadSamplesFailed"), "LoadSamplesFailed");
}

TEST (TranslationFile, TheAmplifierAndEffectsPagesTextsSayWhatTheControlsDo)
{
    const juce::LocalisedStrings strings (shippedTranslationFile(), false);
    struct Case
    {
        const char* key;
        const char* says;
        const char* never;
    };
    for (auto [key, says, never] : { Case { "DIGainC", "Direct signal level", "Microphone" },
                                     Case { "DIC", "Microphone 1 level", "Direct" }, // the main page's microphone level
                                     Case { "RoomMic", "Room microphone", "RoomMic" },
                                     Case { "LinkGainC", "other linked channels", "master" },
                                     Case { "EQSlope", "dB per octave", "Gain" },
                                     Case { "DelayGrid", "Grid", "DelayGrid" } })
    {
        const auto text = strings.translate (key, {});
        EXPECT_TRUE (text.contains (says)) << key << ": " << text;
        // This also catches an entry whose text is just its key: "DelayGrid" contains "Grid" and
        // would pass the check above.
        EXPECT_FALSE (text.containsIgnoreCase (never)) << key << ": " << text;
    }
}
} // namespace
