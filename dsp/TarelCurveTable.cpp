/*
 * Evaluates a saturating curve from a table of cubics addressed by the bits of a float: the
 * exponent and the top four mantissa bits choose the piece, the other nineteen give the position
 * in it. The constructor fits the pieces once, in double precision. After that apply() runs the
 * AVX2 loop where the processor has it and gives the leftover samples to the scalar loop, so both
 * must keep the same operations in the same order for results not to depend on the path.
 */
#include "TarelCurveTable.h"
#include "QNCpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace
{
// The input bound lies below 2^50 (about 1.126e15), so a held input lands in piece 988 at most,
// inside the table.
constexpr float biggest = 1.0e15f, limit = 0.9999f;
/** Mantissa bits below the piece number: the position within a piece. */
constexpr int positionBits = 19;
static_assert ((1 << (23 - positionBits)) == TarelCurveTable::piecesPerOctave);
/** The bits of 2^lowestOctave: below them the curve is x itself. */
constexpr std::int32_t firstBits = (127 + TarelCurveTable::lowestOctave) << 23;
constexpr float positionScale = 1.0f / (float) (1 << positionBits);

// Takes a magnitude only: std::pow of a negative base with a fractional exponent gives NaN.
double exactCurve (double a)
{
    return a / std::pow (1.0 + std::pow (a, 2.505), 0.40096232);
}

/** The cubic through the curve at four Chebyshev nodes of [a0, a0 + h], in t = (a - a0) / h. */
void fitPiece (double a0, double h, float* coefficients)
{
    constexpr int m = 4;
    double matrix[m][m], values[m];
    for (int r = 0; r < m; ++r)
    {
        // The nodes are about 0.038, 0.309, 0.691 and 0.962, all inside the piece, so neighbouring
        // cubics agree only approximately at their common edge.
        const double t = 0.5 - 0.5 * std::cos (M_PI * (r + 0.5) / m);
        values[r] = exactCurve (a0 + h * t);
        for (int c = 0; c < m; ++c)
            matrix[r][c] = std::pow (t, c);
    }
    for (int c = 0; c < m; ++c)
    {
        // Gauss-Jordan elimination: the largest entry left in the column becomes the pivot, and
        // the column is cleared above and below it, which leaves a diagonal matrix for the final
        // division.
        int pivot = c;
        for (int r = c + 1; r < m; ++r)
            if (std::abs (matrix[r][c]) > std::abs (matrix[pivot][c]))
                pivot = r;
        std::swap (matrix[c], matrix[pivot]);
        std::swap (values[c], values[pivot]);
        for (int r = 0; r < m; ++r)
            if (r != c)
            {
                const double f = matrix[r][c] / matrix[c][c];
                for (int k = 0; k < m; ++k)
                    matrix[r][k] -= f * matrix[c][k];
                values[r] -= f * values[c];
            }
    }
    for (int c = 0; c < m; ++c)
        coefficients[c] = (float) (values[c] / matrix[c][c]);
}
} // namespace

const TarelCurveTable& TarelCurveTable::get()
{
    static const TarelCurveTable table;
    return table;
}

TarelCurveTable::TarelCurveTable()
{
    for (int p = 0; p < numPieces; ++p)
    {
        const int octave = lowestOctave + p / piecesPerOctave, k = p % piecesPerOctave;
        // Piece 200 has octave 0 and k 8, so it starts at 1.5 and is 1/16 wide; shape (1.5f) gets
        // 12 * 16 + 8 = 200 back from the bits.
        fitPiece (std::ldexp (1.0 + (double) k / piecesPerOctave, octave), std::ldexp (1.0 / piecesPerOctave, octave), pieces[p]);
    }
}

float TarelCurveTable::shape (float x) const noexcept
{
    // NaN needs its own test because it fails both range comparisons and would pass through them.
    x = x != x ? 0.0f : (x > biggest ? biggest : (x < -biggest ? -biggest : x));
    const float a = std::abs (x);
    std::int32_t bits;
    std::memcpy (&bits, &a, sizeof bits);
    float y = a;
    if (bits >= firstBits)
    {
        const int piece = std::min ((bits - firstBits) >> positionBits, numPieces - 1);
        const float t = (float) (bits & ((1 << positionBits) - 1)) * positionScale;
        const float* c = pieces[piece];
        y = ((c[3] * t + c[2]) * t + c[1]) * t + c[0];
    }
    return std::copysign (std::min (y, limit), x);
}

void TarelCurveTable::applyPortable (float* x, int n, float gain) const noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = shape (x[i] * gain);
}

// Eight samples a step: the arithmetic of shape() lane by lane (products and
// sums apart, no fused multiply-adds), so each lane equals shape().
#pragma GCC push_options
#pragma GCC target ("avx2")
int TarelCurveTable::applyAvx2 (float* x, int n, float gain) const noexcept
{
    const __m256 g = _mm256_set1_ps (gain), hi = _mm256_set1_ps (biggest), lo = _mm256_set1_ps (-biggest);
    const __m256 top = _mm256_set1_ps (limit), scale = _mm256_set1_ps (positionScale);
    const __m256i magnitude = _mm256_set1_epi32 (0x7fffffff), first = _mm256_set1_epi32 (firstBits);
    const __m256i position = _mm256_set1_epi32 ((1 << positionBits) - 1), last = _mm256_set1_epi32 (numPieces - 1);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        __m256 v = _mm256_mul_ps (_mm256_loadu_ps (x + i), g);
        v = _mm256_and_ps (v, _mm256_cmp_ps (v, v, _CMP_ORD_Q)); // NaN reads as 0
        v = _mm256_min_ps (_mm256_max_ps (v, lo), hi);
        const __m256i bits = _mm256_and_si256 (_mm256_castps_si256 (v), magnitude);
        const __m256i sign = _mm256_andnot_si256 (magnitude, _mm256_castps_si256 (v));
        const __m256i small = _mm256_cmpgt_epi32 (first, bits);
        // Lanes below the table give a negative difference; raising it to 0 keeps the row loads in
        // bounds, and the blend further down discards their cubic.
        const __m256i piece = _mm256_min_epi32 (_mm256_max_epi32 (_mm256_srai_epi32 (_mm256_sub_epi32 (bits, first), positionBits),
                                                                   _mm256_setzero_si256()),
                                                last);
        const __m256 t = _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_and_si256 (bits, position)), scale);
        alignas (32) std::int32_t p[8];
        _mm256_store_si256 ((__m256i*) p, piece);
        auto row = [this, &p] (int a, int b) {
            return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_load_ps (pieces[p[a]])), _mm_load_ps (pieces[p[b]]), 1);
        };
        // Rows are paired 0 with 4, 1 with 5 and so on because unpack and shuffle work within
        // 128-bit halves; the transpose then leaves c0 to c3 in sample order.
        const __m256 r0 = row (0, 4), r1 = row (1, 5), r2 = row (2, 6), r3 = row (3, 7);
        const __m256 t0 = _mm256_unpacklo_ps (r0, r1), t1 = _mm256_unpackhi_ps (r0, r1);
        const __m256 t2 = _mm256_unpacklo_ps (r2, r3), t3 = _mm256_unpackhi_ps (r2, r3);
        const __m256 c0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
        const __m256 c1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256 c2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
        const __m256 c3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
        __m256 y = _mm256_add_ps (_mm256_mul_ps (c3, t), c2);
        y = _mm256_add_ps (_mm256_mul_ps (y, t), c1);
        y = _mm256_add_ps (_mm256_mul_ps (y, t), c0);
        y = _mm256_blendv_ps (y, _mm256_castsi256_ps (bits), _mm256_castsi256_ps (small));
        y = _mm256_min_ps (y, top);
        _mm256_storeu_ps (x + i, _mm256_or_ps (y, _mm256_castsi256_ps (sign)));
    }
    return i;
}
#pragma GCC pop_options

void TarelCurveTable::apply (float* x, int n, float gain) const noexcept
{
    // The check must guard the call, since applyAvx2() uses instructions other processors lack. Of
    // 13 samples it does 8, and the scalar loop does the last 5.
    const int done = QNCpuFeatures::hasAvx2() ? applyAvx2 (x, n, gain) : 0;
    applyPortable (x + done, n - done, gain);
}
