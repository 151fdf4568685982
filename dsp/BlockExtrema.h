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
#if ORVO_BLOCK_EXTREMA_SSE
/** The largest (or smallest) of the four lanes. */
template <bool largest>
inline float reduceLanes (__m128 v) noexcept
{
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, v);
    float r = lanes[0];
    for (int l = 1; l < 4; ++l)
        if (largest ? lanes[l] > r : lanes[l] < r)
            r = lanes[l];
    return r;
}
#endif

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
        out[k] = k < numLargest ? reduceLanes<true> (_mm_max_ps (a[k], b[k])) : reduceLanes<false> (_mm_min_ps (a[k], b[k]));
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

/** Multiplies x[0 .. count) by gain in place (each product rounded as a plain
    multiplication rounds it) and returns the largest product, NaNs passed
    over as above: one pass where a scale and a scan would take two. */
inline float scaleAndFindLargest (float* x, int count, float gain) noexcept
{
    float largest = -std::numeric_limits<float>::infinity();
    int i = 0;
#if ORVO_BLOCK_EXTREMA_SSE
    const __m128 g = _mm_set1_ps (gain);
    __m128 a = _mm_set1_ps (largest), b = a;
    for (; i + 8 <= count; i += 8)
    {
        const __m128 p = _mm_mul_ps (_mm_loadu_ps (x + i), g), q = _mm_mul_ps (_mm_loadu_ps (x + i + 4), g);
        _mm_storeu_ps (x + i, p);
        _mm_storeu_ps (x + i + 4, q);
        a = _mm_max_ps (p, a);
        b = _mm_max_ps (q, b);
    }
    largest = reduceLanes<true> (_mm_max_ps (a, b));
#endif
    for (; i < count; ++i)
    {
        x[i] *= gain;
        if (x[i] > largest)
            largest = x[i];
    }
    return largest;
}
} // namespace blockextrema
