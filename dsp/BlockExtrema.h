#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ORVO_BLOCK_EXTREMA_SSE 1
#endif

#include <limits>

/** Largest and smallest values of the runs of samples that the display feeds
    take their levels from, several runs in one pass. Each run keeps two
    vector accumulators of its own, so the scan goes at the pace of the loads
    instead of waiting on one chain of comparisons. NaNs are passed over; an
    empty run gives the identity (-infinity for a largest value, +infinity
    for a smallest). The result does not depend on the order of the scan:
    it is the exact extreme of the run's values. */
namespace blockextrema
{
/** out[k] = the largest of runs[k][0 .. count) for k < numLargest, the
    smallest for the numSmallest runs after them. */
template <int numLargest, int numSmallest>
inline void scan (const float* const* runs, int count, float* out) noexcept
{
    constexpr int numRuns = numLargest + numSmallest;
    static_assert (numRuns > 0 && numRuns <= 6, "accumulators for at most six runs");
    constexpr float lowest = -std::numeric_limits<float>::infinity();
    constexpr float highest = std::numeric_limits<float>::infinity();
    int i = 0;
#if ORVO_BLOCK_EXTREMA_SSE
    __m128 a[numRuns], b[numRuns];
    for (int k = 0; k < numRuns; ++k)
        a[k] = b[k] = _mm_set1_ps (k < numLargest ? lowest : highest);
    // The accumulator is the second operand: a NaN sample leaves it as it was.
    // The runs' loop is unrolled so that the accumulators stay in registers
    // (left as a loop, they live on the stack and every step waits for a store).
    for (; i + 8 <= count; i += 8)
#pragma GCC unroll 6
        for (int k = 0; k < numRuns; ++k)
        {
            const __m128 x = _mm_loadu_ps (runs[k] + i), y = _mm_loadu_ps (runs[k] + i + 4);
            if (k < numLargest)
            {
                a[k] = _mm_max_ps (x, a[k]);
                b[k] = _mm_max_ps (y, b[k]);
            }
            else
            {
                a[k] = _mm_min_ps (x, a[k]);
                b[k] = _mm_min_ps (y, b[k]);
            }
        }
    for (int k = 0; k < numRuns; ++k)
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, k < numLargest ? _mm_max_ps (a[k], b[k]) : _mm_min_ps (a[k], b[k]));
        float v = lanes[0];
        for (int l = 1; l < 4; ++l)
            if (k < numLargest ? lanes[l] > v : lanes[l] < v)
                v = lanes[l];
        out[k] = v;
    }
#else
    for (int k = 0; k < numRuns; ++k)
        out[k] = k < numLargest ? lowest : highest;
#endif
    for (; i < count; ++i)
        for (int k = 0; k < numRuns; ++k)
        {
            const float x = runs[k][i];
            if (k < numLargest ? x > out[k] : x < out[k])
                out[k] = x;
        }
}
} // namespace blockextrema
