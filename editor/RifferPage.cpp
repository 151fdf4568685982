#include "RifferPage.h"

RifferPage::RifferPage (juce::Component* dragTarget, QNPluginExtAPI* apiToUse, QNGParameterList* list)
    : DraggableComponent (dragTarget), api (apiToUse), parameterList (list)
{
    juce::ignoreUnused (api, parameterList);
}

RifferPage::~RifferPage() = default;
