#pragma once

#include "DraggableComponent.h"

class QNPluginExtAPI;
class QNGParameterList;

/** A page of the settings window: the MIDI settings: MIDI out, export layout, MIDI-guitar channels, velocity layers and sensitivity.
    Its controls are not built yet; the page holds its place in the window,
    and dragging on it moves the window.
    Threading: message thread. */
class MidiPage : public DraggableComponent
{
public:
    MidiPage (juce::Component* dragTarget, QNPluginExtAPI* api, QNGParameterList* list);
    ~MidiPage() override;

private:
    QNPluginExtAPI* api = nullptr;
    QNGParameterList* parameterList = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPage)
};
