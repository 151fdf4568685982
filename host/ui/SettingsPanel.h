#pragma once

#include "MidiDevicesSelector.h"
#include "MouseTransparentComponent.h"
#include "QNHostClickButton.h"
#include "QNComboBox.h"
#include "upgradeButton.h"

#include "params/QNUpdateCheck.h"

namespace quadrel
{
class QNHostMainComponent;

/** The host's settings page: the plug-ins folder, the audio device type,
    output device, sample rate and buffer size, the MIDI inputs, and the
    update result with a link to the account page.

    Each box item stands for an exact value (not its text). Every device
    change runs with the player detached, and afterwards the boxes, the hub's
    sampleRate and blockSize and the recorder follow what the device manager
    actually opened. The update check runs in the background; its result
    arrives while the page exists. Threading: message thread. */
class SettingsPanel : public MouseTransparentComponent,
                      public juce::ComboBox::Listener,
                      public juce::Button::Listener
{
public:
    /** Builds and fills the controls and starts the update check. */
    SettingsPanel (QNHostMainComponent* owner, juce::AudioDeviceManager& deviceManager,
                   QNUpdateCheck::Servers servers = QNUpdateCheck::defaultServers());
    ~SettingsPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    void onAudioTypeChanged();
    void onAudioDeviceChanged();
    void onSampleRateChanged();
    void onBufferSizeChanged();

    /** Takes a chosen plug-ins folder: stores it, reports a failure to store, and rescans. */
    void choosePluginsFolder (const juce::File& folder);

    /** The text of a rate item ("44.1 khz") and of a buffer item ("512 Samples(10.7 ms)"). */
    static juce::String rateText (double rate);
    static juce::String bufferText (int size, double rate);

    /** The address of the maker's account page. */
    static juce::String accountPageAddress();

    std::unique_ptr<QNHostClickButton> pluginsPathButton;
    std::unique_ptr<QNComboBox> audioTypeBox, audioDeviceBox, sampleRateBox, bufferSizeBox;
    std::unique_ptr<MidiDevicesSelector> midiDevicesSelector;
    std::unique_ptr<upgradeButton> upgradeBtn;

    /** The values behind the rate and buffer items: item id i stands for entry i - 1. */
    juce::Array<double> rates;
    juce::Array<int> bufferSizes;

private:
    void fillDeviceBox();
    void fillRateAndBufferBoxes();
    void showUpdateResult (bool needUpdate);

    QNHostMainComponent* owner;
    juce::AudioDeviceManager& deviceManager;
    std::unique_ptr<QNUpdateCheck> updateCheck;
};
} // namespace quadrel
