#pragma once

#include "PresetSaveDialog.h"

/** The save dialog of effect (kinds 1 to 4) and amplifier (kind 10) presets,
    520 x 316 with the kind's picture: writes the effect's or the amplifier's
    rows with the author, the category ("Rock" when none is chosen) and a
    rating of 0 (kept from a file it replaces).
    Threading: message thread. */
class FXPresetSaveDialog : public PresetSaveDialog
{
public:
    FXPresetSaveDialog (juce::ChangeListener* listener, QNGParameterList* list, PresetType kind);
    ~FXPresetSaveDialog() override;

    juce::Result savePreset (const juce::String& path) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXPresetSaveDialog)
};
