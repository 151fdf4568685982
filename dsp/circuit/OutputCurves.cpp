#include "OutputCurves.h"

#include "QNAmpUtility.h"
#include "QNCpuFeatures.h"

#include <cstdint>
#include <immintrin.h>

namespace
{
    QNLookupTable makeCurve (float X, float k, std::initializer_list<std::pair<float, float>> points)
    {
        AmpUtilities::PivotPointCollection c (0.0f, X, 0.0f, X, 0.05f, X * k);
        for (auto p : points)
            c.addPoint (p);
        return *c.genLKTableV1();
    }
} // namespace

const MesaDouble3CH::OutputCurves& MesaDouble3CH::OutputCurves::get()
{
    static const OutputCurves curves {
        makeCurve (30.0f, 1.0f, { { 0.0f, 0.0f }, { 15.0f, 15.0f }, { 30.0f, 21.0f } }),
        makeCurve (30.0f, 1.0f, { { 0.0f, 0.0f }, { 3.0f, 3.0f }, { 30.0f, 4.0f } }),
        makeCurve (100.0f, 1.0f, { { 0.0f, 0.0f }, { 80.0f, 80.0f }, { 100.0f, 88.0f } }),
        makeCurve (150.0f, 0.5f, { { 0.0f, 0.0f }, { 100.0f, 100.0f }, { 150.0f, 112.0f } }),
        makeCurve (65.0f, 1.0f, { { 0.0f, 0.0f }, { 1.5f, 1.5f }, { 65.0f, 3.1f } }),
        makeCurve (165.0f, 1.0f, { { 0.0f, 0.0f }, { 80.0f, 80.0f }, { 165.0f, 140.0f } }),
        makeCurve (15.0f, 1.0f, { { 0.0f, 0.0f }, { 3.5f, 3.5f }, { 15.0f, 10.0f } }),
        makeCurve (4.0f, 1.0f, { { 0.0f, 0.0f }, { 2.4f, 2.4f }, { 4.0f, 2.4f } }),
    };
    return curves;
}

namespace
{
    using MesaDouble3CH::OutputCurves;

    void shapeCh3V1aPlain (const OutputCurves& c, int n, float* x) noexcept
    {
        // Each sample reads one table, chosen by its sign.
        for (int i = 0; i < n; ++i)
        {
            const float v = x[i];
            const bool positive = v >= 0.0f;
            const double r = OutputCurves::read (positive ? c.ch3V1aPos : c.ch3V1aNeg, positive ? v : -v);
            x[i] = (float) (positive ? r : (v >= -30.0f ? -r : -21.0));
        }
    }

    void shapeCh3V2aPlain (const OutputCurves& c, int n, float* x) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float u = x[i];
            const bool high = u > 20.0f;
            const double r = OutputCurves::read (high ? c.ch3V2aPos : c.ch3V2aNeg, high ? u : -u);
            x[i] = (float) (high ? r : (u < -70.0f ? -r : (double) u));
        }
    }

    // Four samples a vector: each lane reads the table its sample chooses (the
    // two tables' numbers blended lane by lane, each lane's segment gathered from
    // its own table). Every lane does read()'s arithmetic in read()'s order, so the
    // samples are the same.
#pragma GCC push_options
#pragma GCC target ("avx2")
    /** A curve's two tables' numbers in every lane. */
    struct TablePair
    {
        TablePair (const QNLookupTable& a, const QNLookupTable& b) noexcept
            : firstX { _mm256_set1_pd (a.firstX), _mm256_set1_pd (b.firstX) },
              step { _mm256_set1_pd (a.step), _mm256_set1_pd (b.step) },
              inverseStep { _mm256_set1_pd (a.inverseStep), _mm256_set1_pd (b.inverseStep) },
              last { _mm256_set1_pd ((double) ((int) a.values.size() - 2)), _mm256_set1_pd ((double) ((int) b.values.size() - 2)) },
              values (a.values.data()),
              // The second table's values as indices from the first's (both hold doubles).
              second (_mm256_set1_epi64x ((long long) (((std::intptr_t) b.values.data() - (std::intptr_t) a.values.data())
                                                       / (std::intptr_t) sizeof (double))))
        {
        }

        __m256d firstX[2], step[2], inverseStep[2], last[2];
        const double* values;
        __m256i second;
    };

    /** read (second ? b : a, x) in each lane (second: all bits of a lane set or none). */
    __attribute__ ((always_inline)) inline __m256d readEither (const TablePair& t, __m256d second, __m256d x) noexcept
    {
        const __m256d firstX = _mm256_blendv_pd (t.firstX[0], t.firstX[1], second);
        const __m256d step = _mm256_blendv_pd (t.step[0], t.step[1], second);
        const __m256d inverseStep = _mm256_blendv_pd (t.inverseStep[0], t.inverseStep[1], second);
        const __m256d last = _mm256_blendv_pd (t.last[0], t.last[1], second);
        const __m256d position = _mm256_mul_pd (_mm256_sub_pd (x, firstX), inverseStep);
        // position >= 0 ? (position < last ? position : last) : 0, then truncated (NaN takes 0).
        const __m256d below = _mm256_blendv_pd (last, position, _mm256_cmp_pd (position, last, _CMP_LT_OQ));
        const __m256d held = _mm256_and_pd (below, _mm256_cmp_pd (position, _mm256_setzero_pd(), _CMP_GE_OQ));
        const __m128i i = _mm256_cvttpd_epi32 (held);
        const __m256d xi = _mm256_add_pd (firstX, _mm256_mul_pd (_mm256_cvtepi32_pd (i), step));
        const __m256i at = _mm256_add_epi64 (_mm256_cvtepi32_epi64 (i), _mm256_and_si256 (_mm256_castpd_si256 (second), t.second));
        // Each lane's two neighbouring entries in one load (gathers are slow on many
        // processors), then the lower and upper entries regrouped.
        const double* v = t.values;
        const __m256d pairs02 = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (v + _mm256_extract_epi64 (at, 0))),
                                                      _mm_loadu_pd (v + _mm256_extract_epi64 (at, 2)), 1);
        const __m256d pairs13 = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (v + _mm256_extract_epi64 (at, 1))),
                                                      _mm_loadu_pd (v + _mm256_extract_epi64 (at, 3)), 1);
        const __m256d v0 = _mm256_unpacklo_pd (pairs02, pairs13);
        const __m256d v1 = _mm256_unpackhi_pd (pairs02, pairs13);
        const __m256d sum = _mm256_add_pd (_mm256_mul_pd (v0, _mm256_sub_pd (_mm256_add_pd (xi, step), x)),
                                           _mm256_mul_pd (v1, _mm256_sub_pd (x, xi)));
        return _mm256_mul_pd (sum, inverseStep);
    }

    __attribute__ ((always_inline)) inline __m256d loadFour (const float* x) noexcept
    {
        return _mm256_cvtps_pd (_mm_loadu_ps (x));
    }

    __attribute__ ((always_inline)) inline void storeFour (float* x, __m256d v) noexcept
    {
        _mm_storeu_ps (x, _mm256_cvtpd_ps (v));
    }

    int shapeCh3V1aFour (const OutputCurves& c, int n, float* x) noexcept
    {
        const TablePair tables (c.ch3V1aPos, c.ch3V1aNeg);
        const __m256d sign = _mm256_set1_pd (-0.0), floor = _mm256_set1_pd (-30.0), clip = _mm256_set1_pd (-21.0);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const __m256d v = loadFour (x + i);
            const __m256d positive = _mm256_cmp_pd (v, _mm256_setzero_pd(), _CMP_GE_OQ);
            // Positive lanes read the positive curve at v, the others the negative one at -v.
            const __m256d r = readEither (tables, _mm256_xor_pd (positive, _mm256_castsi256_pd (_mm256_set1_epi64x (-1))),
                                          _mm256_blendv_pd (_mm256_xor_pd (v, sign), v, positive));
            const __m256d negative = _mm256_blendv_pd (clip, _mm256_xor_pd (r, sign), _mm256_cmp_pd (v, floor, _CMP_GE_OQ));
            storeFour (x + i, _mm256_blendv_pd (negative, r, positive));
        }
        return i;
    }

    int shapeCh3V2aFour (const OutputCurves& c, int n, float* x) noexcept
    {
        const TablePair tables (c.ch3V2aPos, c.ch3V2aNeg);
        const __m256d sign = _mm256_set1_pd (-0.0), high = _mm256_set1_pd (20.0), low = _mm256_set1_pd (-70.0);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const __m256d u = loadFour (x + i);
            const __m256d above = _mm256_cmp_pd (u, high, _CMP_GT_OQ);
            // Lanes above 20 read the positive curve at u, the others the negative one at -u.
            const __m256d r = readEither (tables, _mm256_xor_pd (above, _mm256_castsi256_pd (_mm256_set1_epi64x (-1))),
                                          _mm256_blendv_pd (_mm256_xor_pd (u, sign), u, above));
            const __m256d rest = _mm256_blendv_pd (u, _mm256_xor_pd (r, sign), _mm256_cmp_pd (u, low, _CMP_LT_OQ));
            storeFour (x + i, _mm256_blendv_pd (rest, r, above));
        }
        return i;
    }
#pragma GCC pop_options

    // Eight samples a vector where AVX-512 runs: the same lane arithmetic as
    // the four-sample loops (and read()'s), with masks for the blends. No
    // multiply-add may be fused here, or the samples would differ.
#pragma GCC push_options
#pragma GCC target ("avx512f,avx512dq,avx512vl,avx2")
#pragma GCC optimize ("fp-contract=off")
// GCC 12 takes the undefined vectors some of these intrinsics start from for unset values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    struct TablePairWide
    {
        TablePairWide (const QNLookupTable& a, const QNLookupTable& b) noexcept
            : firstX { _mm512_set1_pd (a.firstX), _mm512_set1_pd (b.firstX) },
              step { _mm512_set1_pd (a.step), _mm512_set1_pd (b.step) },
              inverseStep { _mm512_set1_pd (a.inverseStep), _mm512_set1_pd (b.inverseStep) },
              last { _mm512_set1_pd ((double) ((int) a.values.size() - 2)), _mm512_set1_pd ((double) ((int) b.values.size() - 2)) },
              values (a.values.data()),
              second (_mm512_set1_epi64 ((long long) (((std::intptr_t) b.values.data() - (std::intptr_t) a.values.data())
                                                      / (std::intptr_t) sizeof (double))))
        {
        }

        __m512d firstX[2], step[2], inverseStep[2], last[2];
        const double* values;
        __m512i second;
    };

    /** read (second ? b : a, x) in each lane. */
    __attribute__ ((always_inline)) inline __m512d readEitherWide (const TablePairWide& t, __mmask8 second, __m512d x) noexcept
    {
        const __m512d firstX = _mm512_mask_blend_pd (second, t.firstX[0], t.firstX[1]);
        const __m512d step = _mm512_mask_blend_pd (second, t.step[0], t.step[1]);
        const __m512d inverseStep = _mm512_mask_blend_pd (second, t.inverseStep[0], t.inverseStep[1]);
        const __m512d last = _mm512_mask_blend_pd (second, t.last[0], t.last[1]);
        const __m512d position = _mm512_mul_pd (_mm512_sub_pd (x, firstX), inverseStep);
        // position >= 0 ? (position < last ? position : last) : 0, then truncated (NaN takes 0).
        const __m512d below = _mm512_mask_blend_pd (_mm512_cmp_pd_mask (position, last, _CMP_LT_OQ), last, position);
        const __m512d held = _mm512_maskz_mov_pd (_mm512_cmp_pd_mask (position, _mm512_setzero_pd(), _CMP_GE_OQ), below);
        const __m256i i = _mm512_cvttpd_epi32 (held);
        const __m512d xi = _mm512_add_pd (firstX, _mm512_mul_pd (_mm512_cvtepi32_pd (i), step));
        const __m512i wide = _mm512_cvtepi32_epi64 (i);
        const __m512i at = _mm512_mask_add_epi64 (wide, second, wide, t.second);
        // Each lane's two neighbouring entries in one load, the eight pairs then parted.
        alignas (64) long long index[8];
        _mm512_store_si512 (index, at);
        const __m512d low = _mm512_insertf64x4 (
            _mm512_castpd256_pd512 (_mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (t.values + index[0])),
                                                          _mm_loadu_pd (t.values + index[1]), 1)),
            _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (t.values + index[2])), _mm_loadu_pd (t.values + index[3]), 1), 1);
        const __m512d high = _mm512_insertf64x4 (
            _mm512_castpd256_pd512 (_mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (t.values + index[4])),
                                                          _mm_loadu_pd (t.values + index[5]), 1)),
            _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (t.values + index[6])), _mm_loadu_pd (t.values + index[7]), 1), 1);
        const __m512d v0 = _mm512_permutex2var_pd (low, _mm512_set_epi64 (14, 12, 10, 8, 6, 4, 2, 0), high);
        const __m512d v1 = _mm512_permutex2var_pd (low, _mm512_set_epi64 (15, 13, 11, 9, 7, 5, 3, 1), high);
        const __m512d sum = _mm512_add_pd (_mm512_mul_pd (v0, _mm512_sub_pd (_mm512_add_pd (xi, step), x)),
                                           _mm512_mul_pd (v1, _mm512_sub_pd (x, xi)));
        return _mm512_mul_pd (sum, inverseStep);
    }

    __attribute__ ((always_inline)) inline __m512d loadEight (const float* x) noexcept
    {
        return _mm512_cvtps_pd (_mm256_loadu_ps (x));
    }

    __attribute__ ((always_inline)) inline void storeEight (float* x, __m512d v) noexcept
    {
        _mm256_storeu_ps (x, _mm512_cvtpd_ps (v));
    }

    int shapeCh3V1aEight (const OutputCurves& c, int n, float* x) noexcept
    {
        const TablePairWide tables (c.ch3V1aPos, c.ch3V1aNeg);
        const __m512d floor = _mm512_set1_pd (-30.0), clip = _mm512_set1_pd (-21.0);
        const __m512i sign = _mm512_set1_epi64 ((long long) 0x8000000000000000ull);
        auto negate = [sign] (__m512d v) { return _mm512_castsi512_pd (_mm512_xor_si512 (_mm512_castpd_si512 (v), sign)); };
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const __m512d v = loadEight (x + i);
            const __mmask8 positive = _mm512_cmp_pd_mask (v, _mm512_setzero_pd(), _CMP_GE_OQ);
            // Positive lanes read the positive curve at v, the others the negative one at -v.
            const __m512d r = readEitherWide (tables, (__mmask8) ~positive, _mm512_mask_blend_pd (positive, negate (v), v));
            const __m512d negative = _mm512_mask_blend_pd (_mm512_cmp_pd_mask (v, floor, _CMP_GE_OQ), clip, negate (r));
            storeEight (x + i, _mm512_mask_blend_pd (positive, negative, r));
        }
        return i;
    }

    /** Scales each sample by -1000 / 1475 (as float, multiplied then divided) and shapes it. */
    int shapeCh3V2aEight (const OutputCurves& c, int n, float* x) noexcept
    {
        const TablePairWide tables (c.ch3V2aPos, c.ch3V2aNeg);
        const __m512d high = _mm512_set1_pd (20.0), low = _mm512_set1_pd (-70.0);
        const __m512i sign = _mm512_set1_epi64 ((long long) 0x8000000000000000ull);
        const __m256 scale = _mm256_set1_ps (-1000.0f), divisor = _mm256_set1_ps (1475.0f);
        auto negate = [sign] (__m512d v) { return _mm512_castsi512_pd (_mm512_xor_si512 (_mm512_castpd_si512 (v), sign)); };
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const __m512d u = _mm512_cvtps_pd (_mm256_div_ps (_mm256_mul_ps (_mm256_loadu_ps (x + i), scale), divisor));
            const __mmask8 above = _mm512_cmp_pd_mask (u, high, _CMP_GT_OQ);
            // Lanes above 20 read the positive curve at u, the others the negative one at -u.
            const __m512d r = readEitherWide (tables, (__mmask8) ~above, _mm512_mask_blend_pd (above, negate (u), u));
            const __m512d rest = _mm512_mask_blend_pd (_mm512_cmp_pd_mask (u, low, _CMP_LT_OQ), u, negate (r));
            storeEight (x + i, _mm512_mask_blend_pd (above, rest, r));
        }
        return i;
    }
#pragma GCC diagnostic pop
#pragma GCC pop_options
} // namespace

void MesaDouble3CH::OutputCurves::shapeCh3V1a (int n, float* x) const noexcept
{
    int done = QNCpuFeatures::hasAvx512() ? shapeCh3V1aEight (*this, n, x) : 0;
    done += QNCpuFeatures::hasAvx2() ? shapeCh3V1aFour (*this, n - done, x + done) : 0;
    shapeCh3V1aPlain (*this, n - done, x + done);
}

void MesaDouble3CH::OutputCurves::scaleAndShapeCh3V2a (int n, float* x) const noexcept
{
    const int wide = QNCpuFeatures::hasAvx512() ? shapeCh3V2aEight (*this, n, x) : 0;
    n -= wide;
    x += wide;
    // The scaling of the rest first (a loop the compiler runs several samples at a time), then the curves.
    for (int i = 0; i < n; ++i)
        x[i] = x[i] * -1000.0f / 1475.0f;
    const int done = QNCpuFeatures::hasAvx2() ? shapeCh3V2aFour (*this, n, x) : 0;
    shapeCh3V2aPlain (*this, n - done, x + done);
}
