#pragma once

#include "QNAmpModule.h"

/** Hard clipper: every sample is clamped to +-threshold gain, the threshold
    ramping (0.2 s; 8820 samples until a rate is set) when it moves.

    Threading: setThreshold() from any thread (a ramp request); process() on
    the audio thread. */
class CMHKModel : public QNAmpCompressorBasic
{
public:
    explicit CMHKModel (float thresholdDb);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    /** Ramp length floor(0.2 x rate); the threshold jumps to its target. */
    void setSampleRate (float rate) override;
};
