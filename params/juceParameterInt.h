#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QNParamInt;

/** The host parameter of a QNParamInt: the whole numbers min..max.

    A host change reaches the parameter's change function (as a float) unless it is an
    echo (busy), a gesture is open, or it equals the stored value; then every bound
    control of the parameter is marked dirty.

    Owned by the JUCE processor; the parameter is not owned.

    Threading: as juceParameterFloat.
*/
class juceParameterInt : public juce::AudioParameterInt
{
public:
    /** Creates the adapter; min, max and default are truncated to integers. A range
        without extent (max <= min) is shown to the host as min..min+1 while the
        parameter keeps receiving min. */
    juceParameterInt (QNParamInt* param, const juce::String& id, const juce::String& name,
                      float min, float max, float defaultValue);
    /** Destructor; leaves the parameter alone. */
    ~juceParameterInt() override;

    /** True: a change may change other parameters. */
    bool isMetaParameter() const override   { return true; }

    /** The parameter this adapter serves; not owned. */
    QNParamInt* param;

protected:
    /** Forwards a host change to the parameter (see the class comment). */
    void valueChanged (int newValue) override;
};
