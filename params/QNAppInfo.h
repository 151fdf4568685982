#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** What the maker's generic library needs to know about the product it runs
    in: the app code, the sample database names and the folders where the
    product's files live. The product supplies the one implementation.

    Threading: implementations answer from constants and strings fixed at
    construction, so every call is safe on any thread. */
class QNAppInfo
{
public:
    /** The app code: the settings store's app code and the prefix of the
        product's database names. */
    virtual std::string getAppName() = 0;
    /** The instrument's channel count. */
    virtual int getInstNumChnls() = 0;
    /** The database a new instance starts with. */
    virtual std::string getDefaultDBName() = 0;
    /** How many instrument databases the product offers. */
    virtual int getNumSupportedDB() = 0;
    /** The database shared by every instrument database. */
    virtual std::string getCommonDBName() = 0;
    /** The name of the instrument database at an index; "Error" for an index
        outside the supported range. */
    virtual std::string getSupportedDBName (int index) = 0;
    /** Destructor. */
    virtual ~QNAppInfo() = default;
    /** Folder of the global presets. */
    virtual juce::String getPresetsPath() = 0;
    /** Folder of the sample tuning files. */
    virtual juce::String getTunePath() = 0;
    /** Folder of the translation files. */
    virtual juce::String getLocalisationPath() = 0;
    /** The product folder. */
    virtual juce::String getRootPath() = 0;
    /** Folder of the riff files. */
    virtual juce::String getRiffPath() = 0;
    /** Folder of the strum pattern files. */
    virtual juce::String getPatternPath() = 0;
    /** Folder of the chord bank files. */
    virtual juce::String getChordPath() = 0;
    /** Folder of the tab files. */
    virtual juce::String getTabPath() = 0;
    /** The maker folder; effect and amplifier presets and the temporary MIDI
        export folders hang below it. */
    virtual juce::String getQNPath() = 0;
    /** Indices of extension databases. */
    virtual std::vector<int> getExtIndices() = 0;
};
