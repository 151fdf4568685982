#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ORVO_BLOCK_EXTREMA_SSE 1
#endif

#include <cmath>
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
    // Four accumulators: the comparisons' chains are a quarter of the run
    // long, short enough to hide under the loads and stores.
    const __m128 g = _mm_set1_ps (gain);
    __m128 acc[4];
    for (auto& a : acc)
        a = _mm_set1_ps (largest);
    for (; i + 16 <= count; i += 16)
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
        {
            const __m128 p = _mm_mul_ps (_mm_loadu_ps (x + i + 4 * k), g);
            _mm_storeu_ps (x + i + 4 * k, p);
            acc[k] = _mm_max_ps (p, acc[k]);
        }
    for (; i + 4 <= count; i += 4)
    {
        const __m128 p = _mm_mul_ps (_mm_loadu_ps (x + i), g);
        _mm_storeu_ps (x + i, p);
        acc[0] = _mm_max_ps (p, acc[0]);
    }
    largest = reduceLanes<true> (_mm_max_ps (_mm_max_ps (acc[0], acc[1]), _mm_max_ps (acc[2], acc[3])));
#endif
    for (; i < count; ++i)
    {
        x[i] *= gain;
        if (x[i] > largest)
            largest = x[i];
    }
    return largest;
}

/** The compressor's gains and meter levels in one pass over a stereo block:
    left[i] and right[i] are multiplied by gains[i] in place (each product
    rounded as a plain multiplication rounds it), and out[] receives the
    largest magnitudes of left and right before the gain (0, 1), the largest
    values after it (2, 3) and the smallest of smoothed[0 .. count) (4). NaNs
    are passed over as above. */
inline void applyGainsAndFindLevels (float* left, float* right, const float* gains, const float* smoothed, int count,
                                     float* out) noexcept
{
    constexpr float lowest = -std::numeric_limits<float>::infinity();
    for (int k = 0; k < 4; ++k)
        out[k] = lowest;
    out[4] = std::numeric_limits<float>::infinity();
    int i = 0;
#if ORVO_BLOCK_EXTREMA_SSE
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    // Two accumulators a level, each raised once per eight samples: the
    // comparisons' chains stay shorter than the loads, products and stores.
    __m128 inL[2], inR[2], outL[2], outR[2], least[2];
    for (int k = 0; k < 2; ++k)
    {
        inL[k] = inR[k] = outL[k] = outR[k] = _mm_set1_ps (lowest);
        least[k] = _mm_set1_ps (out[4]);
    }
    auto step = [&] (int at, int k) {
        const __m128 g = _mm_loadu_ps (gains + at);
        const __m128 l = _mm_loadu_ps (left + at), r = _mm_loadu_ps (right + at);
        const __m128 gl = _mm_mul_ps (l, g), gr = _mm_mul_ps (r, g);
        _mm_storeu_ps (left + at, gl);
        _mm_storeu_ps (right + at, gr);
        inL[k] = _mm_max_ps (_mm_and_ps (l, magnitude), inL[k]);
        inR[k] = _mm_max_ps (_mm_and_ps (r, magnitude), inR[k]);
        outL[k] = _mm_max_ps (gl, outL[k]);
        outR[k] = _mm_max_ps (gr, outR[k]);
        least[k] = _mm_min_ps (_mm_loadu_ps (smoothed + at), least[k]);
    };
    for (; i + 8 <= count; i += 8)
    {
        step (i, 0);
        step (i + 4, 1);
    }
    if (i + 4 <= count)
    {
        step (i, 0);
        i += 4;
    }
    out[0] = reduceLanes<true> (_mm_max_ps (inL[0], inL[1]));
    out[1] = reduceLanes<true> (_mm_max_ps (inR[0], inR[1]));
    out[2] = reduceLanes<true> (_mm_max_ps (outL[0], outL[1]));
    out[3] = reduceLanes<true> (_mm_max_ps (outR[0], outR[1]));
    out[4] = reduceLanes<false> (_mm_min_ps (least[0], least[1]));
#endif
    for (; i < count; ++i)
    {
        const float l = std::abs (left[i]), r = std::abs (right[i]);
        left[i] *= gains[i];
        right[i] *= gains[i];
        const float levels[5] = { l, r, left[i], right[i], smoothed[i] };
        for (int k = 0; k < 5; ++k)
            if (k < 4 ? levels[k] > out[k] : levels[k] < out[k])
                out[k] = levels[k];
    }
}
} // namespace blockextrema
