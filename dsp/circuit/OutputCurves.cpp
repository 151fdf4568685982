#include "OutputCurves.h"

#include "QNAmpUtility.h"
#include "QNCpuFeatures.h"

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

    // Four samples a vector: both of a curve's tables read in every lane (each
    // lane's segment gathered), then the one its sample chooses kept. Every lane
    // does read()'s arithmetic in read()'s order, so the samples are the same.
#pragma GCC push_options
#pragma GCC target ("avx2")
    /** The doubles at base[i] for the four indices i (every lane read). */
    __attribute__ ((always_inline)) inline __m256d gatherFour (const double* base, __m128i i) noexcept
    {
        const __m256d all = _mm256_castsi256_pd (_mm256_set1_epi64x (-1));
        return _mm256_mask_i32gather_pd (_mm256_setzero_pd(), base, i, all, 8);
    }

    /** A table's numbers in every lane. */
    struct TableLanes
    {
        explicit TableLanes (const QNLookupTable& t) noexcept
            : firstX (_mm256_set1_pd (t.firstX)), step (_mm256_set1_pd (t.step)),
              inverseStep (_mm256_set1_pd (t.inverseStep)), last (_mm256_set1_pd ((double) ((int) t.values.size() - 2))),
              values (t.values.data())
        {
        }

        __m256d firstX, step, inverseStep, last;
        const double* values;
    };

    /** read (t, x) in each lane. */
    __attribute__ ((always_inline)) inline __m256d readFour (const TableLanes& t, __m256d x) noexcept
    {
        const __m256d zero = _mm256_setzero_pd();
        const __m256d position = _mm256_mul_pd (_mm256_sub_pd (x, t.firstX), t.inverseStep);
        // position >= 0 ? (position < last ? position : last) : 0, then truncated (NaN takes 0).
        const __m256d below = _mm256_blendv_pd (t.last, position, _mm256_cmp_pd (position, t.last, _CMP_LT_OQ));
        const __m256d held = _mm256_and_pd (below, _mm256_cmp_pd (position, zero, _CMP_GE_OQ));
        const __m128i i = _mm256_cvttpd_epi32 (held);
        const __m256d xi = _mm256_add_pd (t.firstX, _mm256_mul_pd (_mm256_cvtepi32_pd (i), t.step));
        const __m256d v0 = gatherFour (t.values, i);
        const __m256d v1 = gatherFour (t.values + 1, i);
        const __m256d sum = _mm256_add_pd (_mm256_mul_pd (v0, _mm256_sub_pd (_mm256_add_pd (xi, t.step), x)),
                                           _mm256_mul_pd (v1, _mm256_sub_pd (x, xi)));
        return _mm256_mul_pd (sum, t.inverseStep);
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
        const TableLanes pos (c.ch3V1aPos), neg (c.ch3V1aNeg);
        const __m256d sign = _mm256_set1_pd (-0.0), floor = _mm256_set1_pd (-30.0), clip = _mm256_set1_pd (-21.0);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const __m256d v = loadFour (x + i);
            const __m256d up = readFour (pos, v);
            const __m256d down = _mm256_xor_pd (readFour (neg, _mm256_xor_pd (v, sign)), sign);
            const __m256d negative = _mm256_blendv_pd (clip, down, _mm256_cmp_pd (v, floor, _CMP_GE_OQ));
            storeFour (x + i, _mm256_blendv_pd (negative, up, _mm256_cmp_pd (v, _mm256_setzero_pd(), _CMP_GE_OQ)));
        }
        return i;
    }

    int shapeCh3V2aFour (const OutputCurves& c, int n, float* x) noexcept
    {
        const TableLanes pos (c.ch3V2aPos), neg (c.ch3V2aNeg);
        const __m256d sign = _mm256_set1_pd (-0.0), high = _mm256_set1_pd (20.0), low = _mm256_set1_pd (-70.0);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const __m256d u = loadFour (x + i);
            const __m256d up = readFour (pos, u);
            const __m256d down = _mm256_xor_pd (readFour (neg, _mm256_xor_pd (u, sign)), sign);
            const __m256d rest = _mm256_blendv_pd (u, down, _mm256_cmp_pd (u, low, _CMP_LT_OQ));
            storeFour (x + i, _mm256_blendv_pd (rest, up, _mm256_cmp_pd (u, high, _CMP_GT_OQ)));
        }
        return i;
    }
#pragma GCC pop_options
} // namespace

void MesaDouble3CH::OutputCurves::shapeCh3V1a (int n, float* x) const noexcept
{
    const int done = QNCpuFeatures::hasAvx2() ? shapeCh3V1aFour (*this, n, x) : 0;
    shapeCh3V1aPlain (*this, n - done, x + done);
}

void MesaDouble3CH::OutputCurves::shapeCh3V2a (int n, float* x) const noexcept
{
    const int done = QNCpuFeatures::hasAvx2() ? shapeCh3V2aFour (*this, n, x) : 0;
    shapeCh3V2aPlain (*this, n - done, x + done);
}
