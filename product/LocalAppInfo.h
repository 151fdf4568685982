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

    std::string getAppName() override;
    int getInstNumChnls() override;
    std::string getDefaultDBName() override;
    int getNumSupportedDB() override;
    std::string getCommonDBName() override;
    std::string getSupportedDBName (int index) override;
    ~LocalAppInfo() override;
    juce::String getPresetsPath() override;
    juce::String getTunePath() override;
    juce::String getLocalisationPath() override;
    juce::String getRootPath() override;
    juce::String getRiffPath() override;
    juce::String getPatternPath() override;
    juce::String getChordPath() override;
    juce::String getTabPath() override;
    juce::String getQNPath() override;
    std::vector<int> getExtIndices() override;

private:
    LocalAppInfo();

    juce::String rootPath;
    juce::String makerPath;

    JUCE_DECLARE_NON_COPYABLE (LocalAppInfo)
};
