/*
 * Maps a normalised value to on or off; without a host parameter, exactly 0.5 gives off.
 */
#include "QNParamBool.h"

QNParamBool::QNParamBool()
    : QNParam (kindBool)
{
}

float QNParamBool::convertFromNormValue (float v) const
{
    if (hostParameter != nullptr)
        return hostParameter->convertFrom0to1 (v);

    return v > 0.5f ? 1.0f : 0.0f;
}
