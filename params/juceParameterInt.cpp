#include "juceParameterInt.h"

#include "QNParamInt.h"

juceParameterInt::juceParameterInt (QNParamInt* p, const juce::String& id, const juce::String& name,
                                    float min, float max, float defaultValue)
    : juce::AudioParameterInt (juce::ParameterID { id, 1 }, name, (int) min,
                               (int) max > (int) min ? (int) max : (int) min + 1,
                               (int) defaultValue),
      param (p)
{
}

juceParameterInt::~juceParameterInt() = default;

void juceParameterInt::valueChanged (int newValue)
{
    auto* p = param;

    if (p == nullptr || ! p->acceptsHostChange())
        return;

    if ((int) p->max <= (int) p->min)
        newValue = (int) p->min;

    if (newValue == p->value.load())
        return;

    p->applyHostChange ((float) newValue);
}
