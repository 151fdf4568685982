#pragma once

#include "QNParamFloatLog.h"
#include "juceHostParameter.h"

/** The host parameter of a QNParamFloatLog: logarithmic over min..max (20 to 20000 Hz),
    without snapping, shown as the value with 2 decimals.

    Host changes are forwarded as juceHostParameter describes; a change of no more than
    1.1920929e-7 is none. The mapping and text functions are pure and safe on any thread.
*/
class juceParameterFloatLog : public juceHostParameter<juce::AudioParameterFloat, QNParamFloatLog, float, false>
{
public:
    /** Creates the adapter with id, name, logarithmic range min..max (both above 0) and default. */
    juceParameterFloatLog (QNParamFloatLog* param, const juce::String& id, const juce::String& name,
                           float min, float max, float defaultValue);

    /** 10^(log10 a + v * (log10 b - log10 a)); exactly a at v <= 0 and b at v >= 1. */
    static float fromNormalised (float a, float b, float v) noexcept;
    /** (log10 x - log10 a) / (log10 b - log10 a), limited to 0..1. */
    static float toNormalised (float a, float b, float x) noexcept;
    /** The value with 2 decimals. When maximumLength is above 0 and the text is longer,
        decimals are dropped (2, then 1, then none) until it fits; the integer digits
        are never cut, so the text always reads as the value ("1000" stays "1000" even
        for a length of 3). */
    static juce::String valueToText (float value, int maximumLength);
};
