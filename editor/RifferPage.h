#pragma once

#include "DraggableComponent.h"

class QNPluginExtAPI;
class QNGParameterList;

/** A page of the settings window: the riffer's export, display and feel settings.
    Its controls are not built yet; the page holds its place in the window,
    and dragging on it moves the window.
    Threading: message thread. */
class RifferPage : public DraggableComponent
{
public:
    RifferPage (juce::Component* dragTarget, QNPluginExtAPI* api, QNGParameterList* list);
    ~RifferPage() override;

private:
    QNPluginExtAPI* api = nullptr;
    QNGParameterList* parameterList = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RifferPage)
};
