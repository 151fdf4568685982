#pragma once

#include <algorithm>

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

    /** Two stages in turn with a step between them: first over the block, then
        between, then second, run as a pipeline. While the first stage takes a
        chunk of the block, the second takes the chunk before it, so that their
        two dependent chains overlap. The output equals that of the three run
        one after the other over the block.

        first (i) and second (i) step their stage over sample i, both (i, j) the
        first over sample i and the second over sample j (the two may run side
        by side); between (from, count) processes samples from .. from + count - 1,
        and must give the same samples however the block is cut into calls.
        Always inlined: the loop takes the encoding of its caller's target. */
    template <typename First, typename Second, typename Both, typename Between>
    __attribute__ ((always_inline)) inline void runInTurn (First&& first, Second&& second, Both&& both, Between&& between, int n) noexcept
    {
        constexpr int chunk = 32;
        int previous = 0, previousCount = 0;
        for (int from = 0; from < n; from += chunk)
        {
            // Whole chunks but the last: count <= previousCount once there is a previous one.
            const int count = std::min (chunk, n - from);
            int s = 0;
            for (; s < count && s < previousCount; ++s)
                both (from + s, previous + s);
            for (; s < count; ++s)
                first (from + s);
            for (; s < previousCount; ++s)
                second (previous + s);
            between (from, count);
            previous = from;
            previousCount = count;
        }
        for (int s = 0; s < previousCount; ++s)
            second (previous + s);
    }

    /** runInTurn() with both (i, j) as first (i) then second (j). */
    template <typename First, typename Second, typename Between>
    inline void runInTurn (First&& first, Second&& second, Between&& between, int n) noexcept
    {
        runInTurn (
            first, second,
            [&first, &second] (int i, int j)
            {
                first (i);
                second (j);
            },
            between, n);
    }
} // namespace MesaDouble3CH
