#pragma once

#include "QNParamFloat.h"
#include "juceHostParameter.h"

/** The host parameter of a QNParamFloat: linear over min..max in steps of 0.01.

    Host changes are forwarded as juceHostParameter describes; a change of no more than
    1.1920929e-7 is none, and a range without extent always gives min. */
class juceParameterFloat : public juceHostParameter<juce::AudioParameterFloat, QNParamFloat, float, true>
{
public:
    /** Creates the adapter with id, name, range min..max (step 0.01) and default. A range
        without extent (max <= min) is shown to the host as min..min+1 while the
        parameter keeps receiving min. */
    juceParameterFloat (QNParamFloat* param, const juce::String& id, const juce::String& name,
                        float min, float max, float defaultValue);
};
