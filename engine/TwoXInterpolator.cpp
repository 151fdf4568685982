/*
 * Every input sample passes through both all-pass branches, and the two results become
 * neighbouring output samples. Callers ask getExpectedInputNumber for the input count first,
 * because run infers from the counts whether a sample has to be held back.
 */
#include "TwoXInterpolator.h"

const std::array<std::vector<float>, 2> TwoXInterpolator::coefficients_ { std::vector<float> { 0.1108f, 0.6428f },
                                                                          std::vector<float> { 0.3651f, 0.8853f } };

TwoXInterpolator::TwoXInterpolator()
{
    for (int b = 0; b < 2; ++b)
        for (int c = 0; c < 2; ++c)
            for (float a : coefficients_[(size_t) b])
                sections[(size_t) (b * 2 + c)].push_back ({ 0.0f, 0.0f, a });
}

float TwoXInterpolator::branch (std::vector<AllPassSection>& list, float x) noexcept
{
    for (auto& s : list)
        x = s.process (x);
    return x;
}

void TwoXInterpolator::run (int c, const float* in, int numIn, float* out, int numOut, bool& holdNext)
{
    int o = 0;
    if (heldBackFlag != 0 && o < numOut)
        out[o++] = heldBack[c];
    const int remaining = numOut - o;
    auto& b0 = sections[(size_t) c];
    auto& b1 = sections[(size_t) (2 + c)];
    // From a fresh start, 5 outputs take 3 inputs: two full pairs, then branch 0 goes out and
    // branch 1 is held. A following request for 4 takes 2 inputs: the held sample, one pair and
    // one more branch 0 output.
    const bool odd = remaining != 2 * numIn;
    const int full = odd ? numIn - 1 : numIn;
    for (int i = 0; i < full; ++i)
    {
        out[o++] = branch (b0, in[i]);
        out[o++] = branch (b1, in[i]);
    }
    holdNext = odd && numIn > 0;
    if (holdNext)
    {
        out[o++] = branch (b0, in[numIn - 1]);
        heldBack[c] = branch (b1, in[numIn - 1]);
    }
}

void TwoXInterpolator::interpolate (const float* in, int numIn, float* out, int numOut)
{
    bool hold = false;
    run (0, in, numIn, out, numOut, hold);
    heldBackFlag = hold ? 1 : 0;
}

void TwoXInterpolator::interpolate (const float** in, int numIn, float** out, int numOut)
{
    bool hold0 = false, hold1 = false;
    run (0, in[0], numIn, out[0], numOut, hold0);
    run (1, in[1], numIn, out[1], numOut, hold1);
    // The flag changes only after both channels have run, as both read the old one. Either hold
    // would do, because it depends on the counts alone.
    heldBackFlag = hold0 ? 1 : 0;
}

int TwoXInterpolator::getExpectedInputNumber (int numOut) const
{
    const int m = numOut - heldBackFlag;
    return m / 2 + m % 2;
}
