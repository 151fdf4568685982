#include "juceParameterBool.h"

#include "QNParamBool.h"

juceParameterBool::juceParameterBool (QNParamBool* p, const juce::String& id, const juce::String& name,
                                      float defaultValue)
    : juce::AudioParameterBool (juce::ParameterID { id, 1 }, name, defaultValue > 0.5f),
      param (p)
{
}

juceParameterBool::~juceParameterBool() = default;

void juceParameterBool::valueChanged (bool newValue)
{
    auto* p = param;

    if (p == nullptr || ! p->acceptsHostChange())
        return;

    if (newValue == p->value.load())
        return;

    p->applyHostChange (newValue ? 1.0f : -1.0f);
}
