/*
 * Gives the host a linear range and widens one without extent, since NormalisableRange expects its
 * end above its start: 3 and 3 become 3..4.
 */
#include "juceParameterFloat.h"

juceParameterFloat::juceParameterFloat (QNParamFloat* p, const juce::String& id, const juce::String& name,
                                        float min, float max, float defaultValue)
    : juceHostParameter (p, juce::ParameterID { id, 1 }, name,
                         juce::NormalisableRange<float> (min, max > min ? max : min + 1.0f, 0.01f, 1.0f, false),
                         defaultValue)
{
}
