#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QNParamBool;

/** The host parameter of a QNParamBool: off/on.

    A host change reaches the parameter's change function as +1.0 (on) or -1.0 (off)
    unless it is an echo (busy), a gesture is open, or it equals the stored value; then
    every bound control of the parameter is marked dirty.

    Owned by the JUCE processor; the parameter is not owned.

    Threading: as juceParameterFloat.
*/
class juceParameterBool : public juce::AudioParameterBool
{
public:
    /** Creates the adapter; on by default when defaultValue > 0.5. */
    juceParameterBool (QNParamBool* param, const juce::String& id, const juce::String& name,
                       float defaultValue);
    /** Destructor; leaves the parameter alone. */
    ~juceParameterBool() override;

    /** True: a change may change other parameters. */
    bool isMetaParameter() const override   { return true; }

    /** The parameter this adapter serves; not owned. */
    QNParamBool* param;

protected:
    /** Forwards a host change to the parameter (see the class comment). */
    void valueChanged (bool newValue) override;
};
