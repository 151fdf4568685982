/*
 * Supplies the product's fixed names and folder paths. The constructor works out the maker and
 * product folders once, and the path getters append to those two strings. Database names and the
 * product folder both derive from getAppName, so changing that code renames them together.
 */
#include "LocalAppInfo.h"

#include "params/QNSystemFolders.h"

LocalAppInfo* LocalAppInfo::getInstance()
{
    // The language runs this initialisation once even when several threads arrive together;
    // callers share the object and must not delete it.
    static LocalAppInfo instance;
    return &instance;
}

LocalAppInfo::LocalAppInfo()
{
    const auto maker = QNSystemFolders::getApplicationsFolder().getChildFile ("Norvik");
    makerPath = maker.getFullPathName();
    // getAppName reads no member, so it can be called while the object is still being built.
    rootPath = maker.getChildFile (juce::String (getAppName())).getFullPathName();
}

LocalAppInfo::~LocalAppInfo() = default;

std::string LocalAppInfo::getAppName() { return "ORVO"; }
int LocalAppInfo::getInstNumChnls() { return 1; }
std::string LocalAppInfo::getDefaultDBName() { return getSupportedDBName (0); }
int LocalAppInfo::getNumSupportedDB() { return 2; }
std::string LocalAppInfo::getCommonDBName() { return getAppName() + "Cm"; }

std::string LocalAppInfo::getSupportedDBName (int index)
{
    // The valid indices are 0 up to getNumSupportedDB() - 1, so a new case here needs that count
    // raised too.
    switch (index)
    {
        case 0: return getAppName() + "Bg";
        case 1: return getAppName() + "Nk";
        default: return "Error";
    }
}

juce::String LocalAppInfo::getPresetsPath() { return rootPath + "/" + "Presets"; }
juce::String LocalAppInfo::getTunePath() { return rootPath + "/" + "Tune"; }
juce::String LocalAppInfo::getLocalisationPath() { return rootPath + "/" + "Localisation"; }
juce::String LocalAppInfo::getRootPath() { return rootPath; }
juce::String LocalAppInfo::getRiffPath() { return makerPath + "/" + "Riffs" + "/" + "Zuvaza"; }
juce::String LocalAppInfo::getPatternPath() { return makerPath + "/" + "Strum Patterns"; }
juce::String LocalAppInfo::getChordPath() { return makerPath + "/" + "Chord Banks"; }
juce::String LocalAppInfo::getTabPath() { return makerPath + "/" + "Tabs" + "/" + "Zuvaza"; }
juce::String LocalAppInfo::getQNPath() { return makerPath; }
std::vector<int> LocalAppInfo::getExtIndices() { return {}; }
