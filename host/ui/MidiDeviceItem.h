#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quadrel
{
/** One row of the MIDI input list: a check box and the device name. A click
    asks for the input to be switched (a change message); the list shows the
    state it reads back. Threading: message thread. */
class MidiDeviceItem : public juce::Component,
                       public juce::ChangeBroadcaster
{
public:
    MidiDeviceItem (const juce::String& text, const juce::Image& checkImage, bool isOn, int row);

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::String text;
    juce::Image checkImage;
    bool isOn = false;
    int row = -1;
};
} // namespace quadrel
