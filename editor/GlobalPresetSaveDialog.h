#pragma once

#include "PresetSaveDialog.h"

#include <map>

class QNInstrument;

/** The save dialog of whole-instrument presets, 520 x 342: the plug-in state
    with the author, category, distortion, type and the sample library of the
    loaded database ("Lib"), and a rating of 0 (kept from a file it
    replaces). Its Dist and Type boxes start at the current preset's values
    when they match an entry exactly.
    Threading: message thread. */
class GlobalPresetSaveDialog : public PresetSaveDialog
{
public:
    GlobalPresetSaveDialog (juce::ChangeListener* listener, QNGParameterList* list, QNInstrument* instrument);
    ~GlobalPresetSaveDialog() override;

    juce::Result savePreset (const juce::String& path) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    /** The library name of a sample database name (its code after the app
        code, looked up in dbTypeMap_); empty when unknown. */
    static juce::String libraryOf (const juce::String& databaseName);

    /** "Clean", "Overdrive", "Distortion", "Metal". */
    static const juce::StringArray distStrings_;
    /** "Lead", "Rhythm", "Strum", "Ambience", "Other". */
    static const juce::StringArray typeStrings_;
    /** Lower-case library code to library name ("bg" Bridge, "nk" Neck). */
    static const std::map<juce::String, juce::String> dbTypeMap_;

    /** The instrument whose loaded database names the library; not owned. */
    QNInstrument* instrument;
    std::unique_ptr<QNSimpleComboBox> distBox, typeBox;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalPresetSaveDialog)
};
