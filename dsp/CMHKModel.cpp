#include "CMHKModel.h"
#include "QNVectorOps.h"

#include <algorithm>

CMHKModel::CMHKModel (float t)
{
    threshold.setCurrentAndTargetValue (QNVectorOps::dbToGain (t));
    threshold.setRampLength (8820);
}

void CMHKModel::setSampleRate (float rate)
{
    QNAmpCompressorBasic::setSampleRate (rate);
    threshold.setRampLength (QNRampedValue::rampSamplesFor (rate, 0.2f));
}

void CMHKModel::process (int n, float* x)
{
    threshold.syncTarget();
    if (! threshold.isSmoothing())
    {
        const float g = threshold.getAppliedTarget();
        for (int i = 0; i < n; ++i)
            x[i] = std::clamp (x[i], -g, g);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const float g = threshold.getNextValue();
        x[i] = std::clamp (x[i], -g, g);
    }
}

void CMHKModel::process (int n, float* const* channels)
{
    float* l = channels[0];
    float* r = channels[1];
    threshold.syncTarget();
    if (! threshold.isSmoothing())
    {
        const float g = threshold.getAppliedTarget();
        for (int i = 0; i < n; ++i)
        {
            l[i] = std::clamp (l[i], -g, g);
            r[i] = std::clamp (r[i], -g, g);
        }
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const float g = threshold.getNextValue();
        l[i] = std::clamp (l[i], -g, g);
        r[i] = std::clamp (r[i], -g, g);
    }
}
