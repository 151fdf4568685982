/*
 * Clamps samples to plus or minus a gain that both process() forms read from the one ramped
 * threshold. Each block first syncs the target; a settled threshold goes to the vector clamp, a
 * moving one is stepped sample by sample.
 */
#include "CMHKModel.h"
#include "QNVectorOps.h"

#include <algorithm>
#include <immintrin.h>

namespace
{
/** std::clamp (x[i], -g, g) over a block, four samples a step: minps then
    maxps give exactly what clamp gives, NaN included (passed through). */
void clampBlock (float* x, int n, float g) noexcept
{
    const __m128 hi = _mm_set1_ps (g), lo = _mm_set1_ps (-g);
    int i = 0;
    // The sample is the second operand both times, since minps and maxps return that one when
    // either is NaN; swapped, a NaN would become a limit.
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (x + i, _mm_max_ps (lo, _mm_min_ps (hi, _mm_loadu_ps (x + i))));
    for (; i < n; ++i)
        x[i] = std::clamp (x[i], -g, g);
}
} // namespace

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
        clampBlock (x, n, threshold.getAppliedTarget());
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
        clampBlock (l, n, g);
        clampBlock (r, n, g);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        // One ramp step per frame, shared by both channels: stepping per channel would halve the
        // ramp time.
        const float g = threshold.getNextValue();
        l[i] = std::clamp (l[i], -g, g);
        r[i] = std::clamp (r[i], -g, g);
    }
}
