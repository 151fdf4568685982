#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <type_traits>
#include <utility>

/** What the host parameters of the table's parameters share: the parameter they serve
    (not owned), the meta flag, and how a change made by the host reaches it.

    A host change reaches the parameter's change function (applyHostChange, as a float;
    a toggle as +1.0 on or -1.0 off) unless it is the echo of a value the plug-in reported
    itself (busy), a control of the editor holds a gesture on the parameter, or it equals
    the stored value (for a float: differs by no more than changeEpsilon). With
    CollapsesEmptyRange, a parameter without extent (max <= min, compared as Value) always
    receives min. After the change every bound control of the parameter is marked dirty.

    Owned by the JUCE processor (added with addParameter); the parameter must outlive every
    call of valueChanged.

    Threading: valueChanged runs on whichever thread the host sets the value (the audio
    thread for automation, the host's user-interface thread for edits) and calls the
    change function there. */
template <class JuceBase, class Param, class Value, bool CollapsesEmptyRange>
class juceHostParameter : public JuceBase
{
public:
    /** The adapter of param; the remaining arguments go to the JUCE parameter. */
    template <class... JuceArgs>
    explicit juceHostParameter (Param* p, JuceArgs&&... juceArgs)
        : JuceBase (std::forward<JuceArgs> (juceArgs)...), param (p)
    {
    }

    /** True: a change may change other parameters. */
    bool isMetaParameter() const override   { return true; }

    /** Differences of float values up to this are no change. */
    static constexpr float changeEpsilon = 1.1920929e-7f;

    /** The parameter this adapter serves; not owned. */
    Param* param;

protected:
    /** Forwards a host change to the parameter (see the class comment). */
    void valueChanged (Value newValue) override
    {
        auto* p = param;

        if (p == nullptr || ! p->acceptsHostChange())
            return;

        if constexpr (CollapsesEmptyRange)
            if ((Value) p->max <= (Value) p->min)
                newValue = (Value) p->min;

        if constexpr (std::is_same_v<Value, float>)
        {
            if (std::abs (newValue - p->value.load()) <= changeEpsilon)
                return;
        }
        else if (newValue == p->value.load())
            return;

        if constexpr (std::is_same_v<Value, bool>)
            p->applyHostChange (newValue ? 1.0f : -1.0f);
        else
            p->applyHostChange ((float) newValue);
    }
};
