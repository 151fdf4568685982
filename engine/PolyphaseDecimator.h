#pragma once

#include "DirectFormBase.h"
#include "SRC.h"
#include "SRCFilter.h"

#include <memory>
#include <vector>

/** Changes the rate by L / M: every input is upsampled through L phase
    filters, the L values are low-passed at L times the input rate, and the
    output takes the value of its phase. Audio thread only; everything is
    allocated by the constructor. */
class PolyphaseDecimator : public SRC
{
public:
    PolyphaseDecimator (int L, int M, const std::vector<float>& taps, std::shared_ptr<SRCFilter> filter);

    void interpolate (const float* in, int numIn, float* out, int numOut) override;
    void interpolate (const float** in, int numIn, float** out, int numOut) override;
    int getExpectedInputNumber (int numOut) const override;

private:
    void push (int channel, float x);

    int L, M;
    std::vector<std::unique_ptr<DirectFormBase>> phases[2];
    std::vector<float> phaseOffset;
    std::vector<float> inputsPerOutput;
    int phase = 0;
    std::shared_ptr<SRCFilter> filter;
    std::vector<float> upsampled[2];
};
