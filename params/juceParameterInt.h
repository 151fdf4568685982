#pragma once

#include "QNParamInt.h"
#include "juceHostParameter.h"

/** The host parameter of a QNParamInt: the whole numbers min..max.

    Host changes are forwarded (as a float) as juceHostParameter describes, unless they
    equal the stored value; a range without extent always gives min. */
class juceParameterInt : public juceHostParameter<juce::AudioParameterInt, QNParamInt, int, true>
{
public:
    /** Creates the adapter; min, max and default are truncated to integers. A range
        without extent (max <= min) is shown to the host as min..min+1 while the
        parameter keeps receiving min. */
    juceParameterInt (QNParamInt* param, const juce::String& id, const juce::String& name,
                      float min, float max, float defaultValue);
};
