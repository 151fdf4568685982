#pragma once

#include "SettingsPage.h"
#include "FXClickTextButton.h"
#include "FXStateButton.h"
#include "QNMultipleSlidersV1.h"
#include "QNRadioButton.h"
#include "QNSimpleComboBox.h"
#include "QNSimpleStateButton.h"
#include "QNSliderH.h"
#include "QNTextSlider.h"

#include <array>
#include <memory>
#include <vector>

class QNPluginExtAPI;
class QNGParameterList;

/** The "MIDI" page of the settings window: MIDI out, the layout of exported
    MIDI (a channel per string or key switches), MIDI-guitar input with the
    channel of each string, the velocity-layer thresholds, the velocity
    sensitivity and the automatic note-off velocity.

    The four settings of group "info" ("midiOut", "midiExportMode",
    "midiZuvazaMode", "midiZuvazaChannel1" to "6") are written at once and set
    their live values; a setting that cannot be written still applies and the
    page says it will not be remembered. Thresholds go to the audio thread
    through setLayerThreshold; the two parameters through setParameterFromGUI.
    Threading: message thread. */
class MidiPage : public SettingsPage,
                 public juce::Button::Listener,
                 public juce::ComboBox::Listener
{
public:
    static constexpr int numStrings = 6;

    MidiPage (juce::Component* dragTarget, QNPluginExtAPI* api, QNGParameterList* list);
    ~MidiPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    juce::Button& getMidiOutToggle() { return *midiOut; }
    juce::Button& getModeButton (int index) { return *modeButtons[(size_t) index]; }
    juce::Button& getMidiGuitarToggle() { return *midiGuitar; }
    juce::Button& getInvertButton() { return *invertButton; }
    /** Combo k belongs to string 6 - k. */
    juce::ComboBox& getChannelCombo (int k) { return *channelCombos[(size_t) k]; }
    FXStateButton& getAutoOffToggle() { return *autoOffVelocity; }
    QNMultipleSlidersV1& getThresholds() { return *thresholds; }
    QNTextSlider& getSensitivityText() { return *sensitivityText; }

private:
    void setExportMode (bool byChannel);
    void thresholdsChanged();


    std::unique_ptr<QNSimpleStateButton> midiOut;
    std::array<std::unique_ptr<QNRadioButton>, 2> modeButtons;
    std::unique_ptr<QNSimpleStateButton> midiGuitar;
    std::unique_ptr<FXClickTextButton> invertButton;
    std::array<std::unique_ptr<QNSimpleComboBox>, numStrings> channelCombos;
    std::unique_ptr<FXStateButton> autoOffVelocity;
    std::vector<int> thresholdValues;
    std::unique_ptr<QNMultipleSlidersV1> thresholds;
    std::unique_ptr<QNSliderH> sensitivitySlider;
    std::unique_ptr<QNTextSlider> sensitivityText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPage)
};
