/*
 * Converts between the host's 0..1 position and a value on a logarithmic scale, and turns values
 * into text. The constructor hands JUCE a range whose functions call the two static conversions,
 * so equal steps of position multiply the value by equal factors.
 */
#include "juceParameterFloatLog.h"

#include <cmath>

namespace
{
    juce::NormalisableRange<float> makeLogRange (float min, float max)
    {
        jassert (min > 0.0f && max > min);

        // The third function replaces snapping: it only limits the value to the range, so no step
        // size applies.
        return { min, max,
                 [] (float a, float b, float v) { return juceParameterFloatLog::fromNormalised (a, b, v); },
                 [] (float a, float b, float x) { return juceParameterFloatLog::toNormalised (a, b, x); },
                 [] (float a, float b, float x) { return juce::jlimit (a, b, x); } };
    }
}

juceParameterFloatLog::juceParameterFloatLog (QNParamFloatLog* p, const juce::String& id, const juce::String& name,
                                              float min, float max, float defaultValue)
    : juceHostParameter (p, juce::ParameterID { id, 1 }, name, makeLogRange (min, max), defaultValue,
                         juce::AudioParameterFloatAttributes()
                             .withStringFromValueFunction ([] (float v, int length) { return valueToText (v, length); }))
{
}

float juceParameterFloatLog::fromNormalised (float a, float b, float v) noexcept
{
    // Written as a negation so that NaN also gives the lower end.
    if (! (v > 0.0f))
        return a;

    if (v >= 1.0f)
        return b;

    // For 20..20000 and v = 0.5 the exponent is 1.301 + 0.5 * 3 = 2.801, about 632.5.
    const auto la = std::log10 ((double) a);
    const auto lb = std::log10 ((double) b);
    return (float) std::pow (10.0, la + (double) v * (lb - la));
}

float juceParameterFloatLog::toNormalised (float a, float b, float x) noexcept
{
    if (! (x > a))
        return 0.0f;

    if (x >= b)
        return 1.0f;

    const auto la = std::log10 ((double) a);
    const auto lb = std::log10 ((double) b);
    return (float) ((std::log10 ((double) x) - la) / (lb - la));
}

juce::String juceParameterFloatLog::valueToText (float value, int maximumLength)
{
    // With a length of 5, 440.5 is tried as "440.50" (6 characters), then returned as "440.5".
    for (int decimals = 2; decimals > 0; --decimals)
    {
        juce::String text (value, decimals);

        if (maximumLength <= 0 || text.length() <= maximumLength)
            return text;
    }

    return juce::String (juce::roundToInt (value));
}
