/*
 * Fixes the range of frequency rows and converts their normalised values.
 */
#include "QNParamFloatLog.h"

QNParamFloatLog::QNParamFloatLog()
    : QNParamFloat (kindFloatLog)
{
    value = 1.0f;
}

void QNParamFloatLog::assignParam (const juce::String& newName, QNParamRow newRow, float newDefault,
                                   float, float, const juce::String& newTooltip, QNParam** table)
{
    QNParam::assignParam (newName, newRow, lowestFrequency, highestFrequency, newDefault,
                          newTooltip, table, true);
}

float QNParamFloatLog::convertFromNormValue (float v) const
{
    if (hostParameter != nullptr)
        return hostParameter->convertFrom0to1 (v);

    // Here 0.5 gives 10010 Hz, the middle in hertz, while the middle of a logarithmic scale lies
    // near 632 Hz.
    return linearFromNorm (v);
}
