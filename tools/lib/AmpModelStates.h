#pragma once

#include "HostProgram.h"

#include <juce_core/juce_core.h>

/** Host states that select one amplifier model ("AMP-Type-Index", a row without
    a host parameter) and change nothing else, for renders through the bundle
    (--state-in, --state-at). Made once per process in the temporary root
    (TempRoot). */
struct AmpModelStates
{
    /** The six models, in the order of the row's values. */
    static const juce::StringArray& models();

    /** The state file that switches to model (0..5); an empty File when the plug-in's state cannot be read. */
    static juce::File state (const HostProgram& host, int model);

private:
    /** A state the plug-in saved after a short render: the frame the model states are cut from. */
    static juce::File base (const HostProgram& host);
};
