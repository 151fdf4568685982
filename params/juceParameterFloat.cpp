#include "juceParameterFloat.h"

#include "QNParamFloat.h"

#include <cmath>

juceParameterFloat::juceParameterFloat (QNParamFloat* p, const juce::String& id, const juce::String& name,
                                        float min, float max, float defaultValue)
    : juce::AudioParameterFloat (juce::ParameterID { id, 1 }, name,
                                 juce::NormalisableRange<float> (min, max > min ? max : min + 1.0f, 0.01f, 1.0f, false),
                                 defaultValue),
      param (p)
{
}

juceParameterFloat::~juceParameterFloat() = default;

void juceParameterFloat::valueChanged (float newValue)
{
    auto* p = param;

    if (p == nullptr || ! p->acceptsHostChange())
        return;

    if (p->max <= p->min)
        newValue = p->min;

    if (std::abs (newValue - p->value.load()) <= changeEpsilon)
        return;

    p->applyHostChange (newValue);
}
