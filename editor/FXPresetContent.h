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

    void filterList (const std::vector<PresetInfo>& list) override;


private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXPresetContent)
};
