#pragma once

#include "PresetContent.h"

/** The browser list of effect and amplifier presets (kinds 1 to 4 and 10):
    Name, LMTime, Author, Rat (stars) and Cat columns, the category filter
    and the search over category, author, name and time. Loading goes
    through the manager's loadPreset. Empty until its window's owner fills it
    before showing it.
    Threading: message thread. */
class FXPresetContent : public PresetContent
{
public:
    FXPresetContent (juce::Component* parent, QNGParameterList* parameterList, PresetType type, QNPresetManager& manager);
    ~FXPresetContent() override;

    void doSort() override;
    juce::Result loadPreset (const PresetInfo& info) override;
    int getRatingColumnID() const override { return 4; }
    juce::String getColumnString (int row, int columnId) override;
    void filterList (const std::vector<PresetInfo>& list) override;

    /** True when a comes before b under the sort column and direction. */
    bool sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXPresetContent)
};
