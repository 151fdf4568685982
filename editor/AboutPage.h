#pragma once

#include "DraggableComponent.h"

class QNPluginExtAPI;
class QNGParameterList;

/** A page of the settings window: the product's version, links and the newer-version notice.
    Its controls are not built yet; the page holds its place in the window,
    and dragging on it moves the window.
    Threading: message thread. */
class AboutPage : public DraggableComponent
{
public:
    AboutPage (juce::Component* dragTarget, QNPluginExtAPI* api, QNGParameterList* list);
    ~AboutPage() override;

private:
    QNPluginExtAPI* api = nullptr;
    QNGParameterList* parameterList = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPage)
};
