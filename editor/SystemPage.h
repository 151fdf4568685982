#pragma once

#include "DraggableComponent.h"

class QNPluginExtAPI;
class QNGParameterList;

/** A page of the settings window: the instrument-wide settings: the sample folder, tuning, voice limit, pitch bend and mod-wheel modulation.
    Its controls are not built yet; the page holds its place in the window,
    and dragging on it moves the window.
    Threading: message thread. */
class SystemPage : public DraggableComponent
{
public:
    SystemPage (juce::Component* dragTarget, QNPluginExtAPI* api, QNGParameterList* list);
    ~SystemPage() override;

private:
    QNPluginExtAPI* api = nullptr;
    QNGParameterList* parameterList = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemPage)
};
