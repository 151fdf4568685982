#pragma once

#include "QNPropertyInterface.h"

namespace quadrel
{
/** The settings store on the shared property-list format: the same file
    location rule, markers, key matching, append rule and write format as the
    plug-in's settings store, whose code it uses, so a file written by either
    side reads and rewrites the same on the other.

    Threading: message thread; see QNProperty. */
class QNPropertyV3 : public QNProperty
{
public:
    /** Reads one setting (see ::QNProperty::readKey). */
    juce::var readKey (juce::String group, juce::String product, juce::String key) override;

    /** Sets one setting in an existing file, through a temporary file that is
        renamed over it; see ::QNProperty::setKey. */
    void setKey (juce::String group, juce::String product, juce::String key, juce::String value) override;
};
} // namespace quadrel
