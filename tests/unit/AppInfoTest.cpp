/*
 * Pins the names and folder paths that the LocalAppInfo singleton reports through a QNAppInfo
 * reference. Expected paths are built at run time from QNSystemFolders, so they follow the
 * temporary root.
 */
#include <gtest/gtest.h>

#include "LocalAppInfo.h"
#include "QNSystemFolders.h"
#include "TempRoot.h"

TEST (AppInfo, NamesOfTheProductAndItsDatabases)
{
    QNAppInfo& info = *LocalAppInfo::getInstance();
    EXPECT_EQ (info.getAppName(), "ORVO");
    EXPECT_EQ (info.getInstNumChnls(), 1);
    EXPECT_EQ (info.getNumSupportedDB(), 2);
    EXPECT_EQ (info.getDefaultDBName(), "ORVOBg");
    EXPECT_EQ (info.getCommonDBName(), "ORVOCm");
    EXPECT_TRUE (info.getExtIndices().empty());

    // Index 2 equals getNumSupportedDB(), so it is the first past the end; like -1 and 1000 it
    // must give "Error".
    for (auto [index, name] : { std::pair (0, "ORVOBg"), std::pair (1, "ORVONk"), std::pair (2, "Error"),
                                std::pair (-1, "Error"), std::pair (1000, "Error") })
        EXPECT_EQ (info.getSupportedDBName (index), name) << index;
}

TEST (AppInfo, FoldersLieInTheProductOrTheMakerFolder)
{
    QNAppInfo& info = *LocalAppInfo::getInstance();
    const auto maker = QNSystemFolders::getApplicationsFolder().getFullPathName() + "/Norvik";
    const auto product = maker + "/ORVO";

    EXPECT_TRUE (juce::File (maker).isAChildOf (TempRoot::get()));
    EXPECT_EQ (info.getQNPath(), maker);
    EXPECT_EQ (info.getRootPath(), product);
    EXPECT_EQ (info.getPresetsPath(), product + "/Presets");
    EXPECT_EQ (info.getTunePath(), product + "/Tune");
    EXPECT_EQ (info.getLocalisationPath(), product + "/Localisation");
    // Riffs, patterns, chords and tabs sit beside the product folder, directly under the maker's.
    EXPECT_EQ (info.getRiffPath(), maker + "/Riffs/Zuvaza");
    EXPECT_EQ (info.getPatternPath(), maker + "/Strum Patterns");
    EXPECT_EQ (info.getChordPath(), maker + "/Chord Banks");
    EXPECT_EQ (info.getTabPath(), maker + "/Tabs/Zuvaza");

    // Asking for a folder never creates it.
    TempRoot::clear();
    info.getPresetsPath();
    // Presets lies two levels below the maker folder, so creating it would have made this one too.
    EXPECT_FALSE (juce::File (maker).exists());
}

TEST (AppInfo, OneObjectPerProcess)
{
    EXPECT_EQ (LocalAppInfo::getInstance(), LocalAppInfo::getInstance());
}
