#pragma once

#include <juce_core/juce_core.h>

namespace quadrel
{
/** The host's key-value store interface over the product settings files.

    Implementations hold no state: a caller creates one on the spot, calls one
    operation and drops it. Threading: message thread (every call touches the disk). */
class QNProperty
{
public:
    /** Destructor. */
    virtual ~QNProperty() = default;

    /** Reads one setting: its text, or the marker "FileNotFound" or "KeyNotFound". */
    virtual juce::var readKey (juce::String group, juce::String product, juce::String key) = 0;

    /** Sets one setting in an existing settings file; a missing file is not created. */
    virtual void setKey (juce::String group, juce::String product, juce::String key, juce::String value) = 0;
};
} // namespace quadrel
