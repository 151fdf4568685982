/*
 * Walks through the input in fractional steps, interpolating each output from the last four inputs
 * of its channel. The position and the history carry over between calls, so a stream can be cut
 * into blocks of any length. The input count is not read: the caller asks getExpectedInputNumber
 * first and supplies at least that many frames.
 */
#include "GenericRateSRC.h"

#include "QNVoice.h"

GenericRateSRC::GenericRateSRC (double inputRate, double outputRate) : step (inputRate / outputRate)
{
    if (outputRate < inputRate)
        antiAlias = std::make_unique<SRCFilter> (inputRate, 0.45 * outputRate);
}

void GenericRateSRC::consume (int c, float x) noexcept
{
    if (antiAlias != nullptr)
        x = antiAlias->processSample (c, x);
    auto* h = history[c];
    h[0] = h[1];
    h[1] = h[2];
    h[2] = h[3];
    h[3] = x;
}

void GenericRateSRC::interpolate (const float* in, int, float* out, int numOut)
{
    int i = 0;
    for (int o = 0; o < numOut; ++o)
    {
        while (frac >= 1.0)
        {
            consume (0, in[i++]);
            frac -= 1.0;
        }
        const auto* h = history[0];
        out[o] = QNVoice::interpolate (h[0], h[1], h[2], h[3], (float) frac);
        frac += step;
    }
}

void GenericRateSRC::interpolate (const float** in, int, float** out, int numOut)
{
    int i = 0;
    for (int o = 0; o < numOut; ++o)
    {
        while (frac >= 1.0)
        {
            consume (0, in[0][i]);
            consume (1, in[1][i]);
            ++i;
            frac -= 1.0;
        }
        out[0][o] = QNVoice::interpolate (history[0][0], history[0][1], history[0][2], history[0][3], (float) frac);
        out[1][o] = QNVoice::interpolate (history[1][0], history[1][1], history[1][2], history[1][3], (float) frac);
        frac += step;
    }
}

// Replays the stepping on a copy of the position, with the same arithmetic so that rounding
// agrees. From the start, a step of 2 needs 1 + 2 + 2 = 5 inputs for three outputs.
int GenericRateSRC::getExpectedInputNumber (int numOut) const
{
    int count = 0;
    double f = frac;
    for (int o = 0; o < numOut; ++o)
    {
        while (f >= 1.0)
        {
            ++count;
            f -= 1.0;
        }
        f += step;
    }
    return count;
}
