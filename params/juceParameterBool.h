#pragma once

#include "QNParamBool.h"
#include "juceHostParameter.h"

/** The host parameter of a QNParamBool: off/on.

    Host changes are forwarded as +1.0 (on) or -1.0 (off) as juceHostParameter
    describes, unless they equal the stored value. */
class juceParameterBool : public juceHostParameter<juce::AudioParameterBool, QNParamBool, bool, false>
{
public:
    /** Creates the adapter; on by default when defaultValue > 0.5. */
    juceParameterBool (QNParamBool* param, const juce::String& id, const juce::String& name,
                       float defaultValue);
};
