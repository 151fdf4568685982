#pragma once

#include "FXClickButton.h"
#include "FXClickTextButton.h"
#include "QNPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QNGParameterList;
class QNInstrument;

/** The preset bar of one preset kind: previous, a wide Load button showing
    the current preset's name, next, and save, in the white (290 x 26) or the
    dark (240 x 26) variant, with their tooltips, and the kind's manager.

    It handles no click itself. How a bar derives from it (PresetComponent
    for the whole-instrument, effect and amplifier kinds, SamplesComponent
    for tunings, and the bars of later pages): construct the base with the
    parameter list, the kind (one with a manager; tunings name the instrument
    whose loaded database selects theirs), the instrument and the variant;
    implement buttonClicked for prevButton, nextButton, loadButton and
    saveButton; show the name with setDisplayedName. The owner gives the bar
    its bounds.

    Threading: message thread. */
class PresetComponentBase : public juce::Component,
                            public juce::Button::Listener
{
public:
    PresetComponentBase (QNGParameterList* list, PresetType kind, QNInstrument* instrument, bool white);
    ~PresetComponentBase() override;

    void resized() override;

    /** Shows a name on the Load button, repainting only when it changed. */
    void setDisplayedName (const juce::String& name);

    /** The bar's width in its variant. */
    static constexpr int whiteWidth = 290, darkWidth = 240, height = 26;

    std::unique_ptr<FXClickButton> prevButton, nextButton, saveButton;
    std::unique_ptr<FXClickTextButton> loadButton;
    bool white;
    PresetType presetType;
    QNGParameterList* parameterList;
    /** The kind's manager; null for a kind without one (or a tuning bar
        whose instrument has no supported database loaded). */
    QNPresetManager* presetManager;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComponentBase)
};

/** The tuning manager of the database the instrument has loaded (one per
    supported database, in their order), or null. */
QNPresetManager* getTuneFileManager (QNGParameterList* list, QNInstrument* instrument);
