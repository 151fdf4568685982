#pragma once

#include "AllPassSection.h"
#include "SRC.h"

#include <array>
#include <cstddef>
#include <vector>

/** Doubles the rate with two branches of all-pass sections (polyphase IIR
    half-band): each input sample gives branch 0's output, then branch 1's. An
    odd output count holds the last branch-1 sample back for the next call.
    Audio thread only. */
class TwoXInterpolator : public SRC
{
public:
    /** Branch 0 and branch 1 coefficients. */
    static const std::array<std::vector<float>, 2> coefficients_;

    TwoXInterpolator();

    void interpolate (const float* in, int numIn, float* out, int numOut) override;
    void interpolate (const float** in, int numIn, float** out, int numOut) override;
    int getExpectedInputNumber (int numOut) const override;

private:
    void run (int channel, const float* in, int numIn, float* out, int numOut, bool& holdNext);
    float branch (std::vector<AllPassSection>& sections, float x) noexcept;

    /** Branch 0 of channel 0, branch 0 of channel 1, branch 1 of channel 0, branch 1 of channel 1. */
    std::array<std::vector<AllPassSection>, 4> sections;
    float heldBack[2] { 0.0f, 0.0f };
    int heldBackFlag = 0;
};
