#pragma once

#include "params/QNAppInfo.h"

/** This product's application information: app code "ORVO", the bridge and
    neck pickup databases with the common database "ORVOCm", and the product
    folder (applications folder/Norvik/ORVO) and maker folder
    (applications folder/Norvik).

    One object per process, built on the first call of getInstance; the two
    folders are computed then and kept for the life of the process. The folder
    getters only join names: nothing checks that a folder exists or creates it.

    Threading: getInstance and every getter are safe on any thread. */
class LocalAppInfo final : public QNAppInfo
{
public:
    /** The process-wide object, built on first use. */
    static LocalAppInfo* getInstance();

    /** "ORVO". */
    std::string getAppName() override;
    /** The app code as a juce::String, for the settings store and names. */
    static juce::String getAppCode() { return juce::String (getInstance()->getAppName()); }
    /** 1: the instrument is mono. */
    int getInstNumChnls() override;
    /** "ORVOBg", the bridge pickup database. */
    std::string getDefaultDBName() override;
    /** 2: bridge and neck pickup. */
    int getNumSupportedDB() override;
    /** "ORVOCm". */
    std::string getCommonDBName() override;
    /** 0 gives "ORVOBg", 1 gives "ORVONk", any other index "Error". */
    std::string getSupportedDBName (int index) override;
    /** Destructor; runs at process exit. */
    ~LocalAppInfo() override;
    /** Product folder + "/Presets". */
    juce::String getPresetsPath() override;
    /** Product folder + "/Tune". */
    juce::String getTunePath() override;
    /** Product folder + "/Localisation". */
    juce::String getLocalisationPath() override;
    /** The product folder: applications folder + "/Norvik/ORVO". */
    juce::String getRootPath() override;
    /** Maker folder + "/Riffs/Zuvaza". */
    juce::String getRiffPath() override;
    /** Maker folder + "/Strum Patterns". */
    juce::String getPatternPath() override;
    /** Maker folder + "/Chord Banks". */
    juce::String getChordPath() override;
    /** Maker folder + "/Tabs/Zuvaza". */
    juce::String getTabPath() override;
    /** The maker folder: applications folder + "/Norvik". */
    juce::String getQNPath() override;
    /** Empty: this product has no extension databases. */
    std::vector<int> getExtIndices() override;

private:
    LocalAppInfo();

    juce::String rootPath;
    juce::String makerPath;

    JUCE_DECLARE_NON_COPYABLE (LocalAppInfo)
};
