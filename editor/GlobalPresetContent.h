#pragma once

#include "PresetContent.h"

/** The browser list of whole-instrument presets: Name, LMTime, Type, Dist,
    Lib, Cat, Author and Rat (stars) columns, filters by category, type, lib
    and dist, and the search over category, author, name, type, dist, lib
    and time. Filled from the root folder at once.
    Threading: message thread. */
class GlobalPresetContent : public PresetContent
{
public:
    GlobalPresetContent (juce::Component* parent, QNGParameterList* parameterList, PresetType type, QNPresetManager& manager);
    ~GlobalPresetContent() override;

    void filterList (const std::vector<PresetInfo>& list) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void resized() override;
    void paint (juce::Graphics&) override;


    std::unique_ptr<QNSimpleComboBox> typeBox, distBox, libBox;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalPresetContent)
};
