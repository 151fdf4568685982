#pragma once

#include "SettingsPage.h"
#include "FXClickTextButton.h"
#include "FXStateButton.h"
#include "QNAHDSCurve.h"
#include "QNSliderH.h"
#include "QNTextSlider.h"

#include <memory>

class QNPluginExtAPI;
class QNGParameterList;
class QNInstrument;

/** The "System" page of the settings window: the sample folder, master tune,
    voice limit with the sounding voices and the memory in use, pitch-bend
    range and poly bend, hold-pedal noise and the mod-wheel modulation (its
    envelope, automatic modulation, time, gain and pitch depth).

    Every control but the folder is bound to its parameter and writes it
    through setParameterFromGUI inside a host gesture: a slider's for the
    length of its drag, a toggle's around its click. The
    folder comes from the settings store and changes through setInstDir; a
    marker ("FileNotFound", "KeyNotFound") is never shown, and the chooser
    then starts in the home folder.

    A timer (500 ms) shows the voice count and the memory figure, and locks
    the voice limit while any voice sounds.
    Threading: message thread. */
class SystemPage : public SettingsPage,
                   public juce::Button::Listener,
                   private juce::Timer
{
public:
    SystemPage (juce::Component* dragTarget, QNPluginExtAPI* api, QNGParameterList* list, QNInstrument* instrument);
    ~SystemPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The memory figure as shown: two decimals and "MB" with no space. */
    static juce::String formatMemory (double megabytes);

    /** What the folder label shows for a stored value: the value, or nothing for a marker. */
    static juce::String folderText (const juce::String& stored);
    /** Where the folder chooser starts: the shown folder when it is an absolute path, else home. */
    static juce::File chooserStart (const juce::String& shown);

    /** Applies a folder the user chose: the label follows only when setInstDir takes it. */
    void applyChosenFolder (const juce::File& folder);

    /** Reads the voice count and memory figure and locks or frees the voice limit. */
    void refreshLiveFigures();

    juce::Button& getBrowseButton() { return *browseButton; }
    juce::Label& getFolderLabel() { return folderLabel; }
    juce::Label& getVoiceCountLabel() { return voiceCountLabel; }
    juce::Label& getMemoryLabel() { return memoryLabel; }
    QNSliderH& getVoiceLimitSlider() { return *voiceLimitSlider; }
    QNTextSlider& getVoiceLimitText() { return *voiceLimitText; }
    QNSliderH& getMasterTuneSlider() { return *masterTuneSlider; }
    QNTextSlider& getBendRangeText() { return *bendRangeText; }
    FXStateButton& getPolyBendToggle() { return *polyBend; }
    FXStateButton& getPedalNoiseToggle() { return *pedalNoise; }
    FXStateButton& getAutoModToggle() { return *autoMod; }
    QNTextSlider& getModTimeText() { return *modTime; }
    QNTextSlider& getModGainText() { return *modGain; }
    QNTextSlider& getModPitchText() { return *modPitch; }
    QNAHDSCurve& getModCurve() { return *modCurve; }

private:
    void timerCallback() override;
    /** Writes a bound control's row as one change, inside a host gesture. */
    void writeBound (juce::Component* control, float value);

    QNInstrument* instrument = nullptr;

    std::unique_ptr<FXClickTextButton> browseButton;
    juce::Label folderLabel;
    std::unique_ptr<QNSliderH> masterTuneSlider;
    std::unique_ptr<QNTextSlider> masterTuneText;
    std::unique_ptr<QNSliderH> voiceLimitSlider;
    std::unique_ptr<QNTextSlider> voiceLimitText;
    juce::Label voiceCountLabel;
    juce::Label memoryLabel;
    std::unique_ptr<QNSliderH> bendRangeSlider;
    std::unique_ptr<QNTextSlider> bendRangeText;
    std::unique_ptr<FXStateButton> polyBend;
    std::unique_ptr<FXStateButton> pedalNoise;
    std::unique_ptr<QNAHDSCurve> modCurve;
    std::unique_ptr<QNTextSlider> modTime;
    std::unique_ptr<QNTextSlider> modPitch;
    std::unique_ptr<QNTextSlider> modGain;
    std::unique_ptr<FXStateButton> autoMod;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemPage)
};
