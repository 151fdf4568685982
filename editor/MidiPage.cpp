#include "MidiPage.h"

MidiPage::MidiPage (juce::Component* dragTarget, QNPluginExtAPI* apiToUse, QNGParameterList* list)
    : DraggableComponent (dragTarget), api (apiToUse), parameterList (list)
{
    juce::ignoreUnused (api, parameterList);
}

MidiPage::~MidiPage() = default;
