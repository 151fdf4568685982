#pragma once

namespace MesaDouble3CH
{
    /** Runs two independent circuits (each with a `float step (float)`) over
        their own channels, sample by sample side by side. A circuit's samples
        form one long chain of dependent arithmetic; two chains interleaved keep
        the processor busy where one circuit after the other would leave it
        waiting on each step. Each channel's output equals what its circuit's
        own loop over the block gives. */
    template <typename A, typename B>
    inline void runPaired (A& a, B& b, int n, float* x, float* y) noexcept
    {
        for (int s = 0; s < n; ++s)
        {
            const float u = a.step (x[s]);
            const float v = b.step (y[s]);
            x[s] = u;
            y[s] = v;
        }
    }
} // namespace MesaDouble3CH
