#include "SamplePage.h"

SamplePage::SamplePage (juce::Component* dragTarget, QNPluginExtAPI* apiToUse, QNGParameterList* list)
    : DraggableComponent (dragTarget), api (apiToUse), parameterList (list)
{
    juce::ignoreUnused (api, parameterList);
}

SamplePage::~SamplePage() = default;
