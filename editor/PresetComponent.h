#pragma once

#include "PresetComponentBase.h"
#include "PresetSaveDialog.h"
#include "QNPresetLoadingWindow.h"

class QNInstrument;

/** The dark preset bar of the whole-instrument (kind 0), effect (1 to 4)
    and amplifier (10) presets, 240 x 26: previous and next load the
    manager's neighbour (passing over damaged files; a refused file is told
    and marked), Load opens the browser window (rescanned and refilled
    first), Save makes a new save dialog (the previous one goes). The name
    follows the manager's current preset: after every "0" message (a
    restored state, a load anywhere) and after the browser's and the save
    dialog's change messages.

    The browser window and the save dialog are desktop windows of their own,
    always on top exactly when the dialog-on-top setting is on, and die with
    the bar.

    Threading: message thread. */
class PresetComponent : public PresetComponentBase,
                        public juce::ChangeListener,
                        private juce::ActionListener
{
public:
    PresetComponent (QNGParameterList* list, PresetType kind, QNInstrument* instrument);
    ~PresetComponent() override;

    void buttonClicked (juce::Button*) override;
    void buttonClickedWithManager (juce::Button*);
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The current save dialog; null until the first Save. */
    std::unique_ptr<PresetSaveDialog> saveDialog;
    /** The browser window, made with the bar. */
    std::unique_ptr<QNPresetLoadingWindow> loadingWindow;
    /** Handed to the whole-instrument save dialog; not owned. */
    QNInstrument* instrument;

private:
    void actionListenerCallback (const juce::String& message) override;
    void showCurrentName();
    void step (bool forwards);
    void openSaveDialog();
    void openBrowser();
    bool dialogsOnTop() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComponent)
};
