#include "QNAmpUtility.h"
#include "QNVectorOps.h"

#include <cmath>

//==============================================================================
GainHelperV2::GainHelperV2 (float nx0, float nx1, float nx2, float ny0, float ny1, float ny2) noexcept
    : x0 (nx0), x1 (nx1), x2 (nx2), y0 (ny0), y1 (ny1), y2 (ny2)
{
    dx01 = x1 - x0;
    dx12 = x2 - x1;
    dy01 = y1 - y0;
    dy12 = y2 - y1;
    y0Db = levelOf (y0);
    y1Db = levelOf (y1);
    dy01Db = y1Db - y0Db;
    dy12Db = levelOf (y2) - y1Db;
}

float GainHelperV2::levelOf (float y) noexcept
{
    return QNVectorOps::gainToDb (y);
}

GainHelperV2 GainHelperV2::relative() const noexcept
{
    return { x0, x1, x2, y0 - y1, 0.0f, y2 - y1 };
}

GainHelperV2 GainHelperV2::shifted (float e) const noexcept
{
    return { x0, x1, x2, y0 + e, y1 + e, y2 + e };
}

float GainHelperV2::linear (float v) const noexcept
{
    if (v <= x0)
        return y0;
    if (v >= x2)
        return y2;
    if (v <= x1)
        return y0 + (v - x0) / dx01 * dy01;
    return y1 + (v - x1) / dx12 * dy12;
}

float GainHelperV2::logarithmic (float v) const noexcept
{
    if (v <= x0)
        return y0;
    if (v >= x2)
        return y2;
    const float level = v <= x1 ? y0Db + (v - x0) / dx01 * dy01Db
                                : y1Db + (v - x1) / dx12 * dy12Db;
    return QNVectorOps::dbToGain (level);
}

//==============================================================================
QNRampedValue::QNRampedValue (float initial, int rampLengthSamples) noexcept
    : Ramp (initial), requested (initial)
{
    setRampLength (rampLengthSamples);
}

void QNRampedValue::setCurrentAndTargetValue (float value) noexcept
{
    requested.store (value, std::memory_order_relaxed);
    Ramp::setCurrentAndTargetValue (value);
}

void QNRampedValue::setRampLength (int samples) noexcept
{
    rampLength = samples;
    Ramp::reset (samples);
    Ramp::setCurrentAndTargetValue (requested.load (std::memory_order_relaxed));
}

//==============================================================================
VolCtrl::VolCtrl() noexcept = default;

void VolCtrl::adjustVolume (float knob)
{
    updateGain (knob);
}

void VolCtrl::updateGain (float knob)
{
    knobValue = knob;
    float db;
    if (knob < 0.1f)
        db = lowerBound + (-33.0f - lowerBound) * 10.0f * knob;
    else if (knob <= 5.0f)
        db = ((knob - 0.1f) / 4.9f - 1.0f) * 33.0f;
    else
        db = (knob - 5.0f) / 5.0f * upperBound;
    gain.setTargetValue (QNVectorOps::dbToGain (db));
}

void VolCtrl::applyGain (int n, const float* const* in, float* const* out) noexcept
{
    if (n <= 0)
        return;
    gain.syncTarget();
    if (! gain.isSmoothing())
    {
        const float g = gain.getAppliedTarget() * extraFactor;
        for (int c = 0; c < 2; ++c)
            QNVectorOps::multiply (out[c], in[c], g, n);
        return;
    }

    const bool useExtra = extraFactor != 1.0f;
    for (int i = 0; i < n; ++i)
    {
        float g = gain.getNextValue();
        if (useExtra)
            g *= extraFactor;
        out[0][i] = in[0][i] * g;
        out[1][i] = in[1][i] * g;
    }
}

void VolCtrl::setRampLengthForRate (float rate) noexcept
{
    gain.setRampLength ((int) std::floor (rate * rampSeconds));
}

//==============================================================================
void Panning::setPan (float p) noexcept
{
    p = std::isnan (p) ? 0.0f : juce::jlimit (-100.0f, 100.0f, p);
    pan.store (p);
    if (p <= 0.0f)
    {
        leftGain.setTargetValue (1.0f);
        rightGain.setTargetValue (std::abs (1.0f + p / 100.0f));
    }
    else
    {
        leftGain.setTargetValue (std::abs (1.0f - p / 100.0f));
        rightGain.setTargetValue (1.0f);
    }
}

void Panning::setRampLengthForRate (float rate) noexcept
{
    const int samples = (int) std::floor (rate * rampSeconds);
    leftGain.setRampLength (samples);
    rightGain.setRampLength (samples);
}
