/*
 * Splits a long low-pass into L short phase filters, runs each input through all of them and keeps
 * the L results until the next input. A table built by the constructor tells how many inputs to
 * push before each output. The phase, the filter histories and the kept values persist between
 * calls, so blocks must arrive in stream order.
 */
#include "PolyphaseDecimator.h"

#include "DirectForm.h"
#include "DirectFormO1.h"

PolyphaseDecimator::PolyphaseDecimator (int l, int m, const std::vector<float>& taps, std::shared_ptr<SRCFilter> f)
    : L (l), M (m), filter (std::move (f))
{
    for (int c = 0; c < 2; ++c)
    {
        for (int p = 0; p < L; ++p)
        {
            std::vector<float> phaseTaps;
            // Each phase takes every L-th tap: with L = 3 and 7 taps, phase 0 gets taps 0, 3 and
            // 6, and phase 1 gets 1 and 4.
            for (size_t i = (size_t) p; i < taps.size(); i += (size_t) L)
                phaseTaps.push_back (taps[i]);
            if (phaseTaps.size() == 2)
                phases[c].push_back (std::make_unique<DirectFormO1> (phaseTaps.front(), phaseTaps.back()));
            else
                phases[c].push_back (std::make_unique<DirectForm> (phaseTaps));
        }
        upsampled[c].assign ((size_t) L, 0.0f);
    }

    std::vector<int> counts ((size_t) L, 0);
    int a = 0;
    for (int p = 0; p < L; ++p)
    {
        phaseOffset.push_back ((float) a);
        a += M;
        while (a >= L)
        {
            a -= L;
            ++counts[(size_t) p];
        }
    }
    inputsPerOutput.assign ((size_t) L, 0.0f);
    // The counts are the inputs passed after an output, so they shift by one to give those due
    // before it. L = 3 and M = 4 count 1, 1, 2 and store 2, 1, 1.
    for (int p = 0; p < L; ++p)
        inputsPerOutput[(size_t) p] = (float) counts[(size_t) (p == 0 ? L - 1 : p - 1)];
}

void PolyphaseDecimator::push (int c, float x)
{
    auto& up = upsampled[c];
    for (int p = 0; p < L; ++p)
    {
        phases[c][(size_t) p]->process (x);
        up[(size_t) p] = phases[c][(size_t) p]->getOutput();
    }
    // The filter keeps state, so it must see all L values in order, including those that are never
    // output.
    if (filter != nullptr)
        for (int p = 0; p < L; ++p)
            up[(size_t) p] = filter->processSample (c, up[(size_t) p]);
}

void PolyphaseDecimator::interpolate (const float* in, int, float* out, int numOut)
{
    int i = 0;
    for (int o = 0; o < numOut; ++o)
    {
        const int n = (int) inputsPerOutput[(size_t) phase];
        for (int k = 0; k < n; ++k)
            push (0, in[i++]);
        out[o] = upsampled[0][(size_t) phase];
        phase = (phase + 1) % L;
    }
}

void PolyphaseDecimator::interpolate (const float** in, int, float** out, int numOut)
{
    int i = 0;
    for (int o = 0; o < numOut; ++o)
    {
        // The count can be 0 when the rate rises; the values of the last push then serve again.
        const int n = (int) inputsPerOutput[(size_t) phase];
        for (int k = 0; k < n; ++k)
        {
            push (0, in[0][i]);
            push (1, in[1][i]);
            ++i;
        }
        out[0][o] = upsampled[0][(size_t) phase];
        out[1][o] = upsampled[1][(size_t) phase];
        phase = (phase + 1) % L;
    }
}

int PolyphaseDecimator::getExpectedInputNumber (int numOut) const
{
    const float v = (float) ((numOut - 1) * M) + inputsPerOutput[(size_t) phase] * (float) L
                  - ((float) L - phaseOffset[(size_t) phase]);
    return (int) v / L + 1;
}
