#pragma once

#include "DraggableComponent.h"

class QNPluginExtAPI;
class QNGParameterList;

/** A page of the settings window: the cycle modes and the global sample envelope.
    Its controls are not built yet; the page holds its place in the window,
    and dragging on it moves the window.
    Threading: message thread. */
class SamplePage : public DraggableComponent
{
public:
    SamplePage (juce::Component* dragTarget, QNPluginExtAPI* api, QNGParameterList* list);
    ~SamplePage() override;

private:
    QNPluginExtAPI* api = nullptr;
    QNGParameterList* parameterList = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplePage)
};
