#include "AboutPage.h"

AboutPage::AboutPage (juce::Component* dragTarget, QNPluginExtAPI* apiToUse, QNGParameterList* list)
    : DraggableComponent (dragTarget), api (apiToUse), parameterList (list)
{
    juce::ignoreUnused (api, parameterList);
}

AboutPage::~AboutPage() = default;
