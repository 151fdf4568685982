/*
 * Builds the on/off host parameter; the comparison is strict, so a default of exactly 0.5 starts
 * off.
 */
#include "juceParameterBool.h"

juceParameterBool::juceParameterBool (QNParamBool* p, const juce::String& id, const juce::String& name,
                                      float defaultValue)
    : juceHostParameter (p, juce::ParameterID { id, 1 }, name, defaultValue > 0.5f)
{
}
