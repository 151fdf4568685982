/*
 * Truncates the bounds before comparing them, so 2.2 and 2.9 both become 2 and the host gets 2..3.
 */
#include "juceParameterInt.h"

juceParameterInt::juceParameterInt (QNParamInt* p, const juce::String& id, const juce::String& name,
                                    float min, float max, float defaultValue)
    : juceHostParameter (p, juce::ParameterID { id, 1 }, name, (int) min,
                         (int) max > (int) min ? (int) max : (int) min + 1,
                         (int) defaultValue)
{
}
