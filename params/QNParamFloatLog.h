#pragma once

#include "QNParamFloat.h"

class juceParameterFloatLog;

/** A frequency parameter over 20 to 20000 Hz; the host sees it on a logarithmic scale
    (juceParameterFloatLog).

    It keeps its current value in the inherited value (1.0 at construction), so code
    that reaches it through a QNParamFloat pointer reads the same value.

    Threading: as QNParam.
*/
class QNParamFloatLog : public QNParamFloat
{
public:
    /** Creates a frequency parameter with value 1.0. */
    QNParamFloatLog();

    /** Assigns a frequency parameter: like QNParam::assignParam with the range fixed at
        20 to 20000 and resets always allowed. The two float arguments after the default
        are ignored (kept so that every kind is assigned with the same argument list). */
    void assignParam (const juce::String& name, QNParamRow row, float defaultValue, float ignored1,
                      float ignored2, const juce::String& tooltip, QNParam** table);

    /** Linear min + (max - min) * v without host parameter; the logarithmic mapping
        exists only through the host parameter. */
    float convertFromNormValue (float v) const override;

    /** Lowest frequency of the range. */
    static constexpr float lowestFrequency = 20.0f;
    /** Highest frequency of the range. */
    static constexpr float highestFrequency = 20000.0f;

    /** The host parameter as its own class (same object as hostParameter). */
    juceParameterFloatLog* hostFloatLog = nullptr;
};
