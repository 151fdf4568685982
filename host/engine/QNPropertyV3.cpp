/*
 * Forwards to the global settings class; the leading :: is needed because plain QNProperty here
 * names the base interface in quadrel.
 */
#include "QNPropertyV3.h"

#include "params/QNProperty.h"

namespace quadrel
{
juce::var QNPropertyV3::readKey (juce::String group, juce::String product, juce::String key)
{
    return ::QNProperty::readKey (group, product, key);
}

void QNPropertyV3::setKey (juce::String group, juce::String product, juce::String key, juce::String value)
{
    ::QNProperty::setKey (group, product, key, value);
}
} // namespace quadrel
