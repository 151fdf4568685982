#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QNParamFloat;

/** The host parameter of a QNParamFloat: linear over min..max in steps of 0.01.

    A change made by the host reaches the parameter's change function, unless it is the
    echo of a value the plug-in reported itself (busy), a control of the editor holds a
    gesture on the parameter, or the value differs from the stored one by no more than
    1.1920929e-7. After the change every bound control of the parameter is marked dirty.

    Owned by the JUCE processor (added with addParameter); the parameter is not owned and
    must outlive every call of valueChanged.

    Threading: valueChanged runs on whichever thread the host sets the value (the audio
    thread for automation, the host's user-interface thread for edits) and calls the
    change function there.
*/
class juceParameterFloat : public juce::AudioParameterFloat
{
public:
    /** Creates the adapter with id, name, range min..max (step 0.01) and default. A range
        without extent (max <= min) is shown to the host as min..min+1 while the
        parameter keeps receiving min. */
    juceParameterFloat (QNParamFloat* param, const juce::String& id, const juce::String& name,
                        float min, float max, float defaultValue);
    /** Destructor; leaves the parameter alone. */
    ~juceParameterFloat() override;

    /** True: a change may change other parameters. */
    bool isMetaParameter() const override   { return true; }

    /** Differences up to this are no change. */
    static constexpr float changeEpsilon = 1.1920929e-7f;

    /** The parameter this adapter serves; not owned. */
    QNParamFloat* param;

protected:
    /** Forwards a host change to the parameter (see the class comment). */
    void valueChanged (float newValue) override;
};
