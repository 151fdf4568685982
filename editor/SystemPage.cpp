#include "SystemPage.h"

SystemPage::SystemPage (juce::Component* dragTarget, QNPluginExtAPI* apiToUse, QNGParameterList* list)
    : DraggableComponent (dragTarget), api (apiToUse), parameterList (list)
{
    juce::ignoreUnused (api, parameterList);
}

SystemPage::~SystemPage() = default;
