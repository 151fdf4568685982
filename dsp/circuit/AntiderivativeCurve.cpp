/*
 * Tabulates a curve and its running integral, then replaces each sample by the curve's mean over
 * the step from the previous input. The constructor fills both tables, which process() only reads;
 * what changes from sample to sample is in the caller's State. process() primes a fresh State,
 * hands whole groups to the eight- and four-lane loops where the processor has them, and finishes
 * sample by sample. All three loops must do the same arithmetic in the same order, so a formula
 * changed in one, or in the header's value() and antiderivative(), has to change in the others.
 */
#include "AntiderivativeCurve.h"

#include "QNCpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>

namespace MesaDouble3CH
{
    AntiderivativeCurve::AntiderivativeCurve (const std::function<float (float)>& curve, double low, double high,
                                              double gridStep)
        : lowest (low), highest (high), step (gridStep), inverseStep (1.0 / gridStep)
    {
        // The range must be longer than zero and gridStep positive, which gives at least two
        // points: the lookups take values.size() - 2 as the last segment, and with one point that
        // would wrap around.
        const auto points = (size_t) std::ceil ((highest - lowest) * inverseStep) + 1;
        // Moves the upper end to the last grid point, so that the range tests agree with the
        // table. From -1 to 1 in steps of 0.3 is 6.67 steps, rounded up to 7: 8 points, and
        // highest becomes 1.1.
        highest = lowest + (double) (points - 1) * step;
        values.resize (points);
        integrals.resize (points);
        for (size_t i = 0; i < points; ++i)
            values[i] = (double) curve ((float) (lowest + (double) i * step));
        integrals[0] = 0.0;
        // Trapezoids are exact for a curve that is linear between points, and equal the quadratic
        // in antiderivative() at t = 1, so F does not jump between segments. Values 0 and 1 at a
        // step of 0.5 add 0.25.
        for (size_t i = 1; i < points; ++i)
            integrals[i] = integrals[i - 1] + 0.5 * step * (values[i - 1] + values[i]);
    }

    void AntiderivativeCurve::process (int n, float* x, State& s) const noexcept
    {
        int i = 0;
        // Has to come before the loops, which all read the previous input and its antiderivative
        // from the State. An empty block leaves the State unprimed.
        if (n > 0 && ! s.primed)
        {
            s.x = (double) x[0];
            s.antiderivative = antiderivative (s.x);
            s.primed = true;
            x[0] = (float) value (s.x);
            i = 1;
        }
        // Each loop goes on where the one before stopped, with the State it left. With both vector
        // loops available, 16 samples on a fresh State split into 1, 8, 4 and 3.
        if (QNCpuFeatures::hasAvx512())
            i += processEight (n - i, x + i, s);
        if (QNCpuFeatures::hasAvx2())
            i += processFour (n - i, x + i, s);
        for (; i < n; ++i)
        {
            // Read before x[i] is overwritten: the next step starts from this input, not from its
            // output.
            const double in = (double) x[i];
            const double a = antiderivative (in);
            const double d = in - s.x;
            // On a curve that is x up to 1 and flat above, a step from 0 to 2 raises the
            // antiderivative by 0.5 + 1 = 1.5, so the output is 0.75 where the curve alone gives
            // 1. A NaN fails the comparison and takes value(), which returns values.front(); being
            // stored as the previous input, it does the same to the next sample and is then gone.
            x[i] = (float) (std::abs (d) > shortestStep ? (a - s.antiderivative) / d : value (0.5 * (in + s.x)));
            s.x = in;
            s.antiderivative = a;
        }
    }
} // namespace MesaDouble3CH

// Four samples a vector: the antiderivatives of four inputs, then each one's
// step from the input before it (the last lane's input and antiderivative
// carried to the next four). Every lane does the arithmetic of the sample
// loop in its order, so the samples are the same.
#pragma GCC push_options
#pragma GCC target ("avx2")
namespace MesaDouble3CH
{
    namespace
    {
        /** The doubles at base[i] for the four indices i. Loaded one by one: gathers are
            slow on many processors. */
        __attribute__ ((always_inline)) inline __m256d gatherFour (const double* base, __m128i i) noexcept
        {
            const __m128d low = _mm_loadh_pd (_mm_load_sd (base + _mm_extract_epi32 (i, 0)), base + _mm_extract_epi32 (i, 1));
            const __m128d high = _mm_loadh_pd (_mm_load_sd (base + _mm_extract_epi32 (i, 2)), base + _mm_extract_epi32 (i, 3));
            return _mm256_insertf128_pd (_mm256_castpd128_pd256 (low), high, 1);
        }

        /** base[i] in v0 and base[i + 1] in v1 for the four indices i, each lane's two
            neighbours in one load, then regrouped. */
        __attribute__ ((always_inline)) inline void neighboursFour (const double* base, __m128i i, __m256d& v0, __m256d& v1) noexcept
        {
            // Lanes 0 and 2 share a vector, as do 1 and 3, because the unpacks work within each
            // 128-bit half. That way the low elements come out as lanes 0, 1, 2, 3 without another
            // shuffle. Each index must be at most the table's size less 2.
            const __m256d pairs02 = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (base + _mm_extract_epi32 (i, 0))),
                                                          _mm_loadu_pd (base + _mm_extract_epi32 (i, 2)), 1);
            const __m256d pairs13 = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (base + _mm_extract_epi32 (i, 1))),
                                                          _mm_loadu_pd (base + _mm_extract_epi32 (i, 3)), 1);
            v0 = _mm256_unpacklo_pd (pairs02, pairs13);
            v1 = _mm256_unpackhi_pd (pairs02, pairs13);
        }

        // The curve's constants in every lane, with the header's two lookups done without
        // branches: each lane works out the in-range result whatever its x, and blends then put in
        // the results for x outside. It points into the curve's tables and must not outlive them.
        struct CurveLanes
        {
            // Filled by position in processFour, so the order here must match the list there. last
            // is the index of the last segment, not of the last point.
            __m256d lowest, highest, inverseStep, step, last, front, back, integralBack, half;
            const double *values, *integrals;

            /** The segment of each lane's x (held in the table; NaN takes the first) and
                how far along it x lies. */
            __attribute__ ((always_inline)) __m128i segment (__m256d x, __m256d& t) const noexcept
            {
                const __m256d u = _mm256_mul_pd (_mm256_sub_pd (x, lowest), inverseStep);
                // Keeps the loads inside the table even for lanes whose result is dropped later.
                // With 8 points last is 6, so u = 9.2 is held at 6 and points 6 and 7 are read.
                // _mm256_max_pd returns its second operand when either is NaN, so the zero must
                // stay second.
                const __m256d held = _mm256_min_pd (_mm256_max_pd (u, _mm256_setzero_pd()), last);
                const __m128i i = _mm256_cvttpd_epi32 (held);
                // Measured from u, not from held, so t leaves 0 to 1 when x is outside the range;
                // the blends discard those lanes.
                t = _mm256_sub_pd (u, _mm256_cvtepi32_pd (i));
                return i;
            }

            __attribute__ ((always_inline)) __m256d antiderivative (__m256d x) const noexcept
            {
                __m256d t;
                const __m128i i = segment (x, t);
                __m256d v0, v1;
                neighboursFour (values, i, v0, v1);
                const __m256d f = gatherFour (integrals, i);
                // integrals[i] + step t (values[i] + 0.5 t (values[i + 1] - values[i]))
                const __m256d rise = _mm256_mul_pd (_mm256_mul_pd (half, t), _mm256_sub_pd (v1, v0));
                // Grouped as in the header's antiderivative(); another grouping of the products
                // could round differently.
                const __m256d inside = _mm256_add_pd (f, _mm256_mul_pd (_mm256_mul_pd (step, t), _mm256_add_pd (v0, rise)));
                const __m256d under = _mm256_mul_pd (front, _mm256_sub_pd (x, lowest));
                const __m256d over = _mm256_add_pd (integralBack, _mm256_mul_pd (back, _mm256_sub_pd (x, highest)));
                // These tests are true for NaN and at the bound itself, like the header's ! (x <
                // highest) and ! (x > lowest). The lower end is blended last because the header
                // tests it first: a NaN passes both tests and must take the lower end's result.
                const __m256d r = _mm256_blendv_pd (inside, over, _mm256_cmp_pd (x, highest, _CMP_NLT_UQ));
                return _mm256_blendv_pd (r, under, _mm256_cmp_pd (x, lowest, _CMP_NGT_UQ));
            }

            __attribute__ ((always_inline)) __m256d value (__m256d x) const noexcept
            {
                __m256d t;
                const __m128i i = segment (x, t);
                __m256d v0, v1;
                neighboursFour (values, i, v0, v1);
                const __m256d inside = _mm256_add_pd (v0, _mm256_mul_pd (t, _mm256_sub_pd (v1, v0)));
                const __m256d r = _mm256_blendv_pd (inside, back, _mm256_cmp_pd (x, highest, _CMP_NLT_UQ));
                return _mm256_blendv_pd (r, front, _mm256_cmp_pd (x, lowest, _CMP_NGT_UQ));
            }
        };
    } // namespace

    int AntiderivativeCurve::processFour (int n, float* x, State& s) const noexcept
    {
        // The list follows the field order of CurveLanes.
        const CurveLanes c { _mm256_set1_pd (lowest), _mm256_set1_pd (highest), _mm256_set1_pd (inverseStep),
                             _mm256_set1_pd (step), _mm256_set1_pd ((double) (values.size() - 2)),
                             _mm256_set1_pd (values.front()), _mm256_set1_pd (values.back()),
                             _mm256_set1_pd (integrals.back()), _mm256_set1_pd (0.5), values.data(), integrals.data() };
        // -0.0 has only the sign bit set, so the and-not below clears the sign and leaves the
        // magnitude.
        const __m256d shortest = _mm256_set1_pd (shortestStep), magnitude = _mm256_set1_pd (-0.0);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const __m256d in = _mm256_cvtps_pd (_mm_loadu_ps (x + i));
            const __m256d a = c.antiderivative (in);
            // Each lane's predecessor: the lane below, the carried one for the first.
            const __m256d inBefore = _mm256_blend_pd (_mm256_permute4x64_pd (in, 0x90), _mm256_set1_pd (s.x), 1);
            // 0x90 turns lanes p, q, r, s into p, p, q, r, and blend mask 1 then puts the carried
            // value in the first lane.
            const __m256d aBefore = _mm256_blend_pd (_mm256_permute4x64_pd (a, 0x90), _mm256_set1_pd (s.antiderivative), 1);
            const __m256d d = _mm256_sub_pd (in, inBefore);
            const __m256d far = _mm256_cmp_pd (_mm256_andnot_pd (magnitude, d), shortest, _CMP_GT_OQ);
            // A lane whose input did not move divides by zero here; its far bit is clear, so the
            // blend below replaces the result.
            __m256d y = _mm256_div_pd (_mm256_sub_pd (a, aBefore), d);
            // The midpoint lookup is skipped when all four lanes are far, which is mask 15.
            if (_mm256_movemask_pd (far) != 15)
                y = _mm256_blendv_pd (c.value (_mm256_mul_pd (c.half, _mm256_add_pd (in, inBefore))), y, far);
            _mm_storeu_ps (x + i, _mm256_cvtpd_ps (y));
            double lastIn[4], lastA[4];
            _mm256_storeu_pd (lastIn, in);
            _mm256_storeu_pd (lastA, a);
            // Taken from the saved input, since x[i + 3] already holds output.
            s.x = lastIn[3];
            s.antiderivative = lastA[3];
        }
        return i;
    }
} // namespace MesaDouble3CH
#pragma GCC pop_options

// Eight samples a vector where AVX-512 runs: the four-sample loop's lane
// arithmetic, eight lanes wide. No multiply-add may be fused here, or the
// samples would differ.
#pragma GCC push_options
#pragma GCC target ("avx512f,avx512dq,avx512vl,avx2")
#pragma GCC optimize ("fp-contract=off")
// GCC 12 takes the undefined vectors some of these intrinsics start from for unset values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
namespace MesaDouble3CH
{
    namespace
    {
        // The eight-lane form of CurveLanes, filled by position in processEight and bound by the
        // same order of arithmetic.
        struct CurveLanesWide
        {
            __m512d lowest, highest, inverseStep, step, last, front, back, integralBack, half;
            const double *values, *integrals;

            __attribute__ ((always_inline)) __m256i segment (__m512d x, __m512d& t) const noexcept
            {
                const __m512d u = _mm512_mul_pd (_mm512_sub_pd (x, lowest), inverseStep);
                // As with four lanes, the zero stays second so that a NaN ends in segment 0.
                const __m512d held = _mm512_min_pd (_mm512_max_pd (u, _mm512_setzero_pd()), last);
                const __m256i i = _mm512_cvttpd_epi32 (held);
                t = _mm512_sub_pd (u, _mm512_cvtepi32_pd (i));
                return i;
            }

            /** values[i] and values[i + 1] of each lane's i: the two neighbours in one load, the pairs parted. */
            __attribute__ ((always_inline)) void neighbours (__m256i i, __m512d& v0, __m512d& v1) const noexcept
            {
                // _mm256_store_si256 needs the 32-byte alignment.
                alignas (32) int index[8];
                _mm256_store_si256 ((__m256i*) index, i);
                auto pair = [this, &index] (int k) { return _mm_loadu_pd (values + index[k]); };
                auto four = [&pair] (int k)
                {
                    return _mm256_insertf128_pd (_mm256_castpd128_pd256 (pair (k)), pair (k + 1), 1);
                };
                const __m512d low = _mm512_insertf64x4 (_mm512_castpd256_pd512 (four (0)), four (2), 1);
                const __m512d high = _mm512_insertf64x4 (_mm512_castpd256_pd512 (four (4)), four (6), 1);
                // Positions 0 to 7 pick from low and 8 to 15 from high, listed from the top lane
                // down. Lane 5's pair sits at 10 and 11, so the even positions make v0 and the odd
                // ones v1.
                v0 = _mm512_permutex2var_pd (low, _mm512_set_epi64 (14, 12, 10, 8, 6, 4, 2, 0), high);
                v1 = _mm512_permutex2var_pd (low, _mm512_set_epi64 (15, 13, 11, 9, 7, 5, 3, 1), high);
            }

            __attribute__ ((always_inline)) __m512d antiderivative (__m512d x) const noexcept
            {
                __m512d t;
                const __m256i i = segment (x, t);
                __m512d v0, v1;
                neighbours (i, v0, v1);
                const __m512d f = _mm512_i32gather_pd (i, integrals, 8);
                const __m512d rise = _mm512_mul_pd (_mm512_mul_pd (half, t), _mm512_sub_pd (v1, v0));
                const __m512d inside = _mm512_add_pd (f, _mm512_mul_pd (_mm512_mul_pd (step, t), _mm512_add_pd (v0, rise)));
                const __m512d under = _mm512_mul_pd (front, _mm512_sub_pd (x, lowest));
                const __m512d over = _mm512_add_pd (integralBack, _mm512_mul_pd (back, _mm512_sub_pd (x, highest)));
                // A set mask bit takes the last operand, so over replaces inside here, and under,
                // applied last, wins for a NaN.
                const __m512d r = _mm512_mask_blend_pd (_mm512_cmp_pd_mask (x, highest, _CMP_NLT_UQ), inside, over);
                return _mm512_mask_blend_pd (_mm512_cmp_pd_mask (x, lowest, _CMP_NGT_UQ), r, under);
            }

            __attribute__ ((always_inline)) __m512d value (__m512d x) const noexcept
            {
                __m512d t;
                const __m256i i = segment (x, t);
                const __m512d v0 = _mm512_i32gather_pd (i, values, 8), v1 = _mm512_i32gather_pd (i, values + 1, 8);
                const __m512d inside = _mm512_add_pd (v0, _mm512_mul_pd (t, _mm512_sub_pd (v1, v0)));
                const __m512d r = _mm512_mask_blend_pd (_mm512_cmp_pd_mask (x, highest, _CMP_NLT_UQ), inside, back);
                return _mm512_mask_blend_pd (_mm512_cmp_pd_mask (x, lowest, _CMP_NGT_UQ), r, front);
            }
        };
    } // namespace

    int AntiderivativeCurve::processEight (int n, float* x, State& s) const noexcept
    {
        const CurveLanesWide c { _mm512_set1_pd (lowest), _mm512_set1_pd (highest), _mm512_set1_pd (inverseStep),
                                 _mm512_set1_pd (step), _mm512_set1_pd ((double) (values.size() - 2)),
                                 _mm512_set1_pd (values.front()), _mm512_set1_pd (values.back()),
                                 _mm512_set1_pd (integrals.back()), _mm512_set1_pd (0.5), values.data(), integrals.data() };
        const __m512d shortest = _mm512_set1_pd (shortestStep);
        // Each lane's predecessor: the lane below, the carried one for the first.
        const __m512i below = _mm512_set_epi64 (6, 5, 4, 3, 2, 1, 0, 0);
        // Carried in registers between rounds; only lane 0 of the predecessors uses them.
        __m512d lastIn = _mm512_set1_pd (s.x), lastA = _mm512_set1_pd (s.antiderivative);
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const __m512d in = _mm512_cvtps_pd (_mm256_loadu_ps (x + i));
            const __m512d a = c.antiderivative (in);
            const __m512d inBefore = _mm512_mask_blend_pd (1, _mm512_permutexvar_pd (below, in), lastIn);
            const __m512d aBefore = _mm512_mask_blend_pd (1, _mm512_permutexvar_pd (below, a), lastA);
            const __m512d d = _mm512_sub_pd (in, inBefore);
            const __mmask8 far = _mm512_cmp_pd_mask (_mm512_abs_pd (d), shortest, _CMP_GT_OQ);
            __m512d y = _mm512_div_pd (_mm512_sub_pd (a, aBefore), d);
            if (far != 0xff)
                y = _mm512_mask_blend_pd (far, c.value (_mm512_mul_pd (c.half, _mm512_add_pd (in, inBefore))), y);
            _mm256_storeu_ps (x + i, _mm512_cvtpd_ps (y));
            // Lane 7 is the newest sample, spread to every lane so that it reaches lane 0 in the
            // next round.
            lastIn = _mm512_permutexvar_pd (_mm512_set1_epi64 (7), in);
            lastA = _mm512_permutexvar_pd (_mm512_set1_epi64 (7), a);
        }
        if (i > 0)
        {
            // The State catches up only here, after the last round, ready for the loops that
            // follow.
            s.x = _mm512_cvtsd_f64 (lastIn);
            s.antiderivative = _mm512_cvtsd_f64 (lastA);
        }
        return i;
    }
} // namespace MesaDouble3CH
#pragma GCC diagnostic pop
#pragma GCC pop_options
