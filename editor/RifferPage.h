#pragma once

#include "SettingsPage.h"
#include "FXComboBox.h"
#include "QNSimpleComboBox.h"
#include "QNSimpleStateButton.h"
#include "QNSliderH.h"
#include "QNTextSlider.h"

#include <memory>

class QNPluginExtAPI;
class QNGParameterList;
class QNPluginController;

/** The "Riffer" page of the settings window: whether exported riff MIDI
    carries the humanisation and the string-force notes, auto scroll, what
    the riff editor prints on its notes, and the metronome sound and
    velocity, swing and velocity humanisation.

    The first four are settings of group "info", written at once and set in
    the live fields (the riffer's own export switches included); a change of
    the note labels raises the riff page's repaint flag. The rest are
    parameters written through setParameterFromGUI.
    Threading: message thread. */
class RifferPage : public SettingsPage,
                   public juce::Button::Listener,
                   public juce::ComboBox::Listener
{
public:
    RifferPage (juce::Component* dragTarget, QNPluginExtAPI* api, QNGParameterList* list, QNPluginController* controller);
    ~RifferPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    juce::Button& getExportHumanisationToggle() { return *exportHumanisation; }
    juce::Button& getExportStringForceToggle() { return *exportStringForce; }
    juce::Button& getAutoScrollToggle() { return *autoScroll; }
    juce::ComboBox& getNoteDisplayCombo() { return *noteDisplay; }
    juce::ComboBox& getMetronomeCombo() { return *metronomeSound; }
    QNTextSlider& getSwingText() { return *swingText; }

private:

    QNPluginController* controller = nullptr;

    std::unique_ptr<QNSimpleStateButton> exportHumanisation;
    std::unique_ptr<QNSimpleStateButton> exportStringForce;
    std::unique_ptr<QNSimpleStateButton> autoScroll;
    std::unique_ptr<QNSimpleComboBox> noteDisplay;
    std::unique_ptr<FXComboBox> metronomeSound;
    std::unique_ptr<QNSliderH> metronomeVelocitySlider;
    std::unique_ptr<QNTextSlider> metronomeVelocityText;
    std::unique_ptr<QNSliderH> swingSlider;
    std::unique_ptr<QNTextSlider> swingText;
    std::unique_ptr<QNSliderH> velocityHumanisationSlider;
    std::unique_ptr<QNTextSlider> velocityHumanisationText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RifferPage)
};
