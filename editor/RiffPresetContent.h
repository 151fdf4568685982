#pragma once

#include "PresetContent.h"

#include <functional>

/** The riff browser list (kind 9): ten columns of riff metadata (Name,
    LMTime, Author, Rat, Key, Quantize, Signature, BPM, Type, Cat), the
    category, time-signature and riff-type filters, and the search over
    author, name, quantize, category, signature, tempo, key, type and time.

    Loading a row reads the file into the riff being edited through
    loadRiffFile (the riff page's command); only a file that was read becomes
    the current riff, a refused one keeps the riff, its history and its name,
    and its row shows why. Empty until its window's owner fills it before
    showing it.

    Threading: message thread. */
class RiffPresetContent : public PresetContent
{
public:
    RiffPresetContent (juce::Component* parent, QNGParameterList* parameterList, QNPresetManager& manager);
    ~RiffPresetContent() override;

    /** Reads a riff file into the riff being edited; set by the window's owner. */
    std::function<juce::Result (const juce::File&)> loadRiffFile;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;

    juce::Result loadPreset (const PresetInfo& info) override;
    void filterList (const std::vector<PresetInfo>& list) override;


    std::unique_ptr<QNSimpleComboBox> signatureBox, typeBox;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RiffPresetContent)
};
