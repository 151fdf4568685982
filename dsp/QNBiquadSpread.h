#pragma once

#include "QNRBJBiquad.h"

/*  A chain of two to four sections spread over the lanes of a vector per
    channel (one channel or two side by side): section k in lane k, taking
    sample i - k chainLag at step i (its input the float-rounded output of
    section k - 1 from chainLag steps before). A step then waits on one
    section's recursion instead of the whole chain's, and every lane does the
    arithmetic of its section's own pass in the same order, so the samples are
    the same.

    Include this header where the code is compiled for AVX2 with no operation
    fused (inside `#pragma GCC target ("avx2")` and `optimize ("fp-contract=off")`),
    so that the chains' arithmetic is the sections' own.
*/

namespace QNBiquadSpread
{
constexpr int chainLag = 4;

typedef double ChainLanes __attribute__ ((vector_size (32)));
typedef long long ChainMask __attribute__ ((vector_size (32)));
typedef float ChainFloats __attribute__ ((vector_size (16)));

/** C channels' chains of N sections s[c][0 .. N - 1] (one vector per channel),
    stepped side by side over their samples in place; tail (i) runs as soon as
    output sample i of every channel is written (samples in increasing order). */
template <int N, int C, typename Tail>
__attribute__ ((always_inline)) inline void spreadChain (RBJBiquad* const* const* s, float* const* samples, int n,
                                                         Tail&& tail) noexcept
{
    ChainLanes b0[C] {}, b1[C] {}, b2[C] {}, a1[C] {}, a2[C] {}, x1[C] {}, x2[C] {}, y1[C] {}, y2[C] {};
    for (int c = 0; c < C; ++c)
        for (int k = 0; k < N; ++k)
        {
            const RBJBiquad& q = *s[c][k];
            b0[c][k] = q.b0, b1[c][k] = q.b1, b2[c][k] = q.b2, a1[c][k] = q.a1, a2[c][k] = q.a2;
            x1[c][k] = q.x1, x2[c][k] = q.x2, y1[c][k] = q.y1, y2[c][k] = q.y2;
        }
    constexpr int lead = (N - 1) * chainLag;
    // The rounded outputs of the last chainLag steps.
    ChainLanes ring[chainLag][C] {};
    const ChainMask behind { 0, chainLag, 2 * chainLag, 3 * chainLag };
    const ChainMask used { -1, N > 1 ? -1 : 0, N > 2 ? -1 : 0, N > 3 ? -1 : 0 };
    // Step i; where Partial, the lanes whose sample lies outside the block keep their states.
    auto step = [&]<bool Partial> (int i) __attribute__ ((always_inline)) {
        ChainMask on {};
        if constexpr (Partial)
        {
            const ChainMask at = ChainMask {} + i - behind;
            on = (at >= 0) & (at < n) & used;
        }
#pragma GCC unroll 2
        for (int c = 0; c < C; ++c)
        {
            // Lane k takes sample i - k chainLag: lane 0 the block's, the others the lane below's.
            const ChainLanes before = ring[i % chainLag][c];
            ChainLanes x = __builtin_shufflevector (before, before, 0, 0, 1, 2);
            x[0] = ! Partial || i < n ? (double) samples[c][i] : 0.0;
            const ChainLanes y = b0[c] * x + b1[c] * x1[c] + b2[c] * x2[c] - a1[c] * y1[c] - a2[c] * y2[c];
            if constexpr (Partial)
            {
                x2[c] = on ? x1[c] : x2[c];
                x1[c] = on ? x : x1[c];
                y2[c] = on ? y1[c] : y2[c];
                y1[c] = on ? y : y1[c];
            }
            else
            {
                x2[c] = x1[c];
                x1[c] = x;
                y2[c] = y1[c];
                y1[c] = y;
            }
            const ChainLanes rounded = __builtin_convertvector (__builtin_convertvector (y, ChainFloats), ChainLanes);
            ring[i % chainLag][c] = rounded;
            if (! Partial || i >= lead)
                samples[c][i - lead] = (float) rounded[N - 1];
        }
        if (! Partial || i >= lead)
            tail (i - lead);
    };
    int i = 0;
    for (; i < lead; ++i)
        step.template operator()<true> (i);
    for (; i < n; ++i)
        step.template operator()<false> (i);
    for (; i < n + lead; ++i)
        step.template operator()<true> (i);
    for (int c = 0; c < C; ++c)
        for (int k = 0; k < N; ++k)
        {
            RBJBiquad& q = *s[c][k];
            q.x1 = x1[c][k], q.x2 = x2[c][k];
            q.y1 = y1[c][k], q.y2 = y2[c][k];
        }
}

} // namespace QNBiquadSpread
