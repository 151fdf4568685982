/*
 * Converts normalised values for continuous rows; on the linear path 0.75 over -12 to 12 gives 6.
 */
#include "QNParamFloat.h"

QNParamFloat::QNParamFloat()
    : QNParam (kindFloat)
{
}

QNParamFloat::QNParamFloat (int kindCode)
    : QNParam (kindCode)
{
}

float QNParamFloat::convertFromNormValue (float v) const
{
    if (hostParameter != nullptr)
        return hostParameter->convertFrom0to1 (v);

    return linearFromNorm (v);
}
