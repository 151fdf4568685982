#pragma once

#include "QNTableListBox.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace quadrel
{
/** The MIDI input list of the settings page: a row per input present when
    the page was built, each with a check box that switches the input in the
    device manager. A row shows what the device manager reports after the
    switch, so an input that failed to open shows as off.
    Threading: message thread. */
class MidiDevicesSelector : public juce::Component,
                            public juce::TableListBoxModel,
                            public juce::ChangeListener
{
public:
    explicit MidiDevicesSelector (juce::AudioDeviceManager& deviceManager);
    ~MidiDevicesSelector() override;

    void paint (juce::Graphics&) override;
    /** Says so when there is no MIDI input. */
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override { return names.size(); }
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected,
                                              juce::Component* existing) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Switches the input of row on or off and reads its state back. */
    void setInputEnabled (int row, bool on);

    juce::AudioDeviceManager& deviceManager;
    QNTableListBox table;
    juce::StringArray identifiers, names;
    std::vector<bool> enabled;

private:
    juce::Image checkImage;
};
} // namespace quadrel
