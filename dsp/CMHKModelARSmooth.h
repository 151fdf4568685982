#pragma once

#include "CMHKModel.h"
#include "PeakAttRelEnvelope.h"

/** Peak limiter on the hard clipper's threshold: where the attack/release
    envelope exceeds the threshold gain the sample is scaled by g / e; an
    optional Butterworth low-pass (order 2) follows. Built at 0 dB, it ramps
    to its threshold over 8820 samples unless a rate is set first.

    Threading: as CMHKModel. */
class CMHKModelARSmooth : public CMHKModel
{
public:
    CMHKModelARSmooth (float thresholdDb, float attackMs, float releaseMs, bool lowPassOn, float lowPassHz);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    void setSampleRate (float rate) override;
    void reset() override;
    QNAmpFilter* smoothingLowPass() noexcept override { return lowPassOn ? &lowPass : nullptr; }
    void processUnsmoothed (int numSamples, float* const* channels, int numChannels) override;

    double envelope[2] { 0.0, 0.0 };
    PeakAttRelEnvelope detector;
    bool lowPassOn;
    QNAmpFilter lowPass;
    float lowPassFrequency = 0.0f;
};
