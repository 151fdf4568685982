#pragma once

#include "PresetSaveDialog.h"

#include <functional>

class QNRiff;

/** The riff's save window (kind 9), 520 x 406: besides name, author and
    category it edits the riff's tempo, time signature, quantize, key, type
    and chord, and Save writes the riff there.

    Save works on a copy: the copy takes the fields, the folder and the name
    and is written through the riff file's atomic writer; only once it was
    written does the riff being edited take them over (and its saved mark),
    and the manager learns of the file. A tempo without digits or outside
    1 to 300, or a failed write, is refused with its reason: the window stays
    open and the riff is as it was.

    Threading: message thread. */
class QNRiffSaveWindowV1 : public PresetSaveDialog
{
public:
    /** A window for riff, which must outlive it (the page's riff). */
    QNRiffSaveWindowV1 (juce::ChangeListener* listener, QNGParameterList* list, QNRiff& riff);
    ~QNRiffSaveWindowV1() override;

    juce::Result savePreset (const juce::String& path) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Fills the fields from the riff: the name (the manager's current name
        unless it names another riff), category, key, type, the grid indices
        and tempo given, and the chord. */
    void fillFrom (int timeSignatureIndex, int quantizeIndex, int tempo);

    /** Runs after the riff took over what a save wrote. */
    std::function<void()> onSaved;

    std::unique_ptr<QNSimpleComboBox> quantizeBox, signatureBox, keyBox, typeBox;
    std::unique_ptr<FXLabelWhite> bpmLabel, chordLabel;

private:
    QNRiff& riff;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNRiffSaveWindowV1)
};
