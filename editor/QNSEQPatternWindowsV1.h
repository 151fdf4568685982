#pragma once

#include "FXLabelWhite.h"
#include "PresetBrowserWindow.h"
#include "PresetContent.h"
#include "PresetSaveDialog.h"

#include <memory>

class QNSEQPattern;

/** The strum pattern browser's list: Name, LMTime, Author, Rat (stars),
    Quantize, Signature, BPM and Cat columns, the category and time-signature
    filters and the search over author, name, quantize, time signature,
    category, tempo and time. A double click reads the file into the current
    pattern slot (whole file checked first; a refusal leaves the slot as it
    was and its reason is shown).
    Threading: message thread. */
class PatternPresetContent : public PresetContent
{
public:
    PatternPresetContent (juce::Component* parent, QNGParameterList* list, QNPresetManager& manager);
    ~PatternPresetContent() override;

    juce::Result loadPreset (const PresetInfo& info) override;
    void filterList (const std::vector<PresetInfo>& list) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void resized() override;
    void paint (juce::Graphics&) override;


    std::unique_ptr<QNSimpleComboBox> signatureBox;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternPresetContent)
};

/** The strum pattern browser window (800 x 400 at the least), holding a
    PatternPresetContent of 1220 x 420; hidden until the strummer page shows
    it. Its change message follows a load.
    Threading: message thread. */
class QNSEQPatternLoadWindowV1 : public PresetBrowserWindow<PatternPresetContent>
{
public:
    QNSEQPatternLoadWindowV1 (juce::ChangeListener* listener, QNGParameterList& list);
};

/** The strum pattern's save dialog: the fields of every save dialog and the
    tempo, time-signature and quantize of the file. A tempo outside 1 to 999
    is refused with a message; only a written file updates the slot's record
    and saved mark (a failed write changes nothing and is told by the base
    dialog).
    Threading: message thread. */
class QNSEQPatternSaveWindowV1 : public PresetSaveDialog
{
public:
    /** slot: the pattern slot saved (0..7); tempo: the tempo shown at first;
        signature, quantize: the grid shown at first. */
    QNSEQPatternSaveWindowV1 (QNGParameterList& list, int slot, int tempo, int signature, int quantize);
    ~QNSEQPatternSaveWindowV1() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    juce::Result savePreset (const juce::String& path) override;

    /** The tempo a BPM text gives: its leading integer ("95abc" is 95), 0 when it has none. */
    static int tempoOf (const juce::String& text);

    std::unique_ptr<QNSimpleComboBox> signatureBox, quantizeBox;
    std::unique_ptr<FXLabelWhite> tempoLabel;
    const int slot;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNSEQPatternSaveWindowV1)
};
