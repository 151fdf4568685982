#include "MultiBandDist.h"
#include "CMHKModel.h"
#include "CMHKModelARSmooth.h"
#include "CMModelARSmooth.h"
#include "QNVectorOps.h"
#include "QNCpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>
#include <typeinfo>

namespace
{
/** Two doubles, one per cascade, in one vector register. */
typedef double BandPair __attribute__ ((vector_size (16)));

/** The six sections of every band-pass cascade. */
constexpr int bandStages = 6;
/** Most cascades (bands x channels) the side-by-side path takes in one block. */
constexpr int maxBandLanes = 16;

using BandState = QNSmoothedBandPass::ChannelState;

/** One cascade over one buffer, in place, or (runBandHalves only) from
    `source` into the buffer. */
struct BandLane
{
    const Dsp::Cascade* cascade;
    BandState* state;
    float* buffer;
    const float* source = nullptr;

    const float* input() const noexcept { return source != nullptr ? source : buffer; }
};

/** Two hard-clipped bands that go straight into a sum: each band's input
    gain, limit and output gain, and the sum's buffer. */
struct ClipSum
{
    const float* inGain;
    const float* limit;
    const float* outGain;
    float* sum;
};

/** Runs two cascades over their buffers in step. The arithmetic of each
    lane is that of the cascade's own per-sample loop (same operations in the
    same order), so each output equals what the filter alone gives. With
    `single`, lane b repeats lane a and nothing of it is kept. */
void runBandPair (const BandLane& a, const BandLane& b, bool single, int n) noexcept
{
    const Dsp::Stage* sa = a.cascade->getStages();
    const Dsp::Stage* sb = b.cascade->getStages();
    auto* da = a.state->getStageStates();
    auto* db = b.state->getStageStates();
    BandPair a1[bandStages], a2[bandStages], b0[bandStages], b1[bandStages], b2[bandStages];
    BandPair s1[bandStages], s2[bandStages];
    Dsp::loadSectionPairs<bandStages> (sa, sb, da, db, a1, a2, b0, b1, b2, s1, s2);
    BandPair tiny { a.state->getTiny(), b.state->getTiny() };
    float* xa = a.buffer;
    float* xb = b.buffer;
    for (int i = 0; i < n; ++i)
    {
        BandPair x { (double) xa[i], (double) xb[i] };
        Dsp::sectionStep<bandStages> (x, tiny, a1, a2, b0, b1, b2, s1, s2);
        if (! single)
            xb[i] = (float) x[1];
        xa[i] = (float) x[0];
    }
    for (int k = 0; k < bandStages; ++k)
    {
        da[k].s1 = s1[k][0];
        da[k].s2 = s2[k][0];
    }
    a.state->setTiny (tiny[0]);
    if (single)
        return;
    for (int k = 0; k < bandStages; ++k)
    {
        db[k].s1 = s1[k][1];
        db[k].s2 = s2[k][1];
    }
    b.state->setTiny (tiny[1]);
}

/** Four doubles, one per cascade (two registers without AVX). */
typedef double BandQuad __attribute__ ((vector_size (32)));

/** Both cascades' sections as the lanes of a halves step: section k of a and
    of b in lanes 0 and 1, section k + bandStages / 2 in lanes 2 and 3 (the
    pairs of Dsp::loadSectionPairs, the halves joined). */
__attribute__ ((always_inline)) inline void loadSectionHalves (const BandLane& a, const BandLane& b, BandQuad (&a1)[bandStages / 2],
                                                               BandQuad (&a2)[bandStages / 2], BandQuad (&b0)[bandStages / 2],
                                                               BandQuad (&b1)[bandStages / 2], BandQuad (&b2)[bandStages / 2],
                                                               BandQuad (&s1)[bandStages / 2], BandQuad (&s2)[bandStages / 2]) noexcept
{
    constexpr int half = bandStages / 2;
    BandPair p[7][bandStages];
    Dsp::loadSectionPairs<bandStages> (a.cascade->getStages(), b.cascade->getStages(), a.state->getStageStates(),
                                       b.state->getStageStates(), p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
    BandQuad* const q[7] = { a1, a2, b0, b1, b2, s1, s2 };
    for (int j = 0; j < 7; ++j)
        for (int k = 0; k < half; ++k)
            q[j][k] = __builtin_shufflevector (p[j][k], p[j][k + half], 0, 1, 2, 3);
}

/** The lag between the halves of runBandHalvesScaled. */
constexpr int scaledLag = 16;

/** One section of four cascades with its sums reordered so that, compiled
    with fused multiply-adds, one operation lies between the state and the
    next one: the same filter as sectionStep within double rounding, not bit
    for bit. */
__attribute__ ((always_inline)) inline void fusedSection (BandQuad& x, BandQuad a1, BandQuad a2, BandQuad b0, BandQuad b1,
                                                          BandQuad b2, BandQuad& s1, BandQuad& s2) noexcept
{
    const BandQuad w = (x - a2 * s2) - a1 * s1;
    x = b0 * w + (b1 * s1 + b2 * s2);
    s2 = s1;
    s1 = w;
}

/** Runs three or four cascades over their buffers in step, with AVX: the
    arithmetic of runBandPair on four lanes. Lanes from `used` on repeat
    lane 0 and nothing of them is kept. */
__attribute__ ((target ("avx"))) void runBandQuad (const BandLane* const* lane, int used, int n) noexcept
{
    const Dsp::Stage* st[4];
    Dsp::DirectFormII* ds[4];
    float* x[4];
    for (int l = 0; l < 4; ++l)
    {
        const BandLane& b = *lane[l < used ? l : 0];
        st[l] = b.cascade->getStages();
        ds[l] = b.state->getStageStates();
        x[l] = b.buffer;
    }
    BandQuad a1[bandStages], a2[bandStages], b0[bandStages], b1[bandStages], b2[bandStages];
    BandQuad s1[bandStages], s2[bandStages];
    for (int k = 0; k < bandStages; ++k)
    {
        a1[k] = BandQuad { st[0][k].a1, st[1][k].a1, st[2][k].a1, st[3][k].a1 };
        a2[k] = BandQuad { st[0][k].a2, st[1][k].a2, st[2][k].a2, st[3][k].a2 };
        b0[k] = BandQuad { st[0][k].b0, st[1][k].b0, st[2][k].b0, st[3][k].b0 };
        b1[k] = BandQuad { st[0][k].b1, st[1][k].b1, st[2][k].b1, st[3][k].b1 };
        b2[k] = BandQuad { st[0][k].b2, st[1][k].b2, st[2][k].b2, st[3][k].b2 };
        s1[k] = BandQuad { ds[0][k].s1, ds[1][k].s1, ds[2][k].s1, ds[3][k].s1 };
        s2[k] = BandQuad { ds[0][k].s2, ds[1][k].s2, ds[2][k].s2, ds[3][k].s2 };
    }
    const BandLane& l0 = *lane[0];
    const BandLane& l1 = *lane[used > 1 ? 1 : 0];
    const BandLane& l2 = *lane[used > 2 ? 2 : 0];
    const BandLane& l3 = *lane[used > 3 ? 3 : 0];
    BandQuad tiny { l0.state->getTiny(), l1.state->getTiny(), l2.state->getTiny(), l3.state->getTiny() };
    float* const x0 = x[0];
    float* const x1 = x[1];
    float* const x2 = x[2];
    float* const x3 = x[3];
    for (int i = 0; i < n; ++i)
    {
        BandQuad v { (double) x0[i], (double) x1[i], (double) x2[i], (double) x3[i] };
        Dsp::sectionStep<bandStages> (v, tiny, a1, a2, b0, b1, b2, s1, s2);
        // Unused lanes write lane 0's buffer first, then lane 0 its own value.
        x3[i] = (float) v[3];
        x2[i] = (float) v[2];
        x1[i] = (float) v[1];
        x0[i] = (float) v[0];
    }
    for (int l = 0; l < used; ++l)
    {
        for (int k = 0; k < bandStages; ++k)
        {
            ds[l][k].s1 = s1[k][l];
            ds[l][k].s2 = s2[k][l];
        }
        lane[l]->state->setTiny (tiny[l]);
    }
}

/** Runs eight cascades over their buffers in step, with AVX: two vectors
    of four lanes with the arithmetic of runBandQuad, in one loop so that
    their chains of dependent operations overlap. */
__attribute__ ((target ("avx"))) void runBandOctet (const BandLane* lane, int n) noexcept
{
    constexpr int lanes = 8;
    BandQuad a1[2][bandStages], a2[2][bandStages], b0[2][bandStages], b1[2][bandStages], b2[2][bandStages];
    BandQuad s1[2][bandStages], s2[2][bandStages], tiny[2];
    float* x[lanes];
    for (int l = 0; l < lanes; ++l)
    {
        const int q = l / 4, j = l % 4;
        const Dsp::Stage* st = lane[l].cascade->getStages();
        const auto* ds = lane[l].state->getStageStates();
        for (int k = 0; k < bandStages; ++k)
        {
            a1[q][k][j] = st[k].a1;
            a2[q][k][j] = st[k].a2;
            b0[q][k][j] = st[k].b0;
            b1[q][k][j] = st[k].b1;
            b2[q][k][j] = st[k].b2;
            s1[q][k][j] = ds[k].s1;
            s2[q][k][j] = ds[k].s2;
        }
        tiny[q][j] = lane[l].state->getTiny();
        x[l] = lane[l].buffer;
    }
    for (int i = 0; i < n; ++i)
    {
        BandQuad v[2] = { BandQuad { (double) x[0][i], (double) x[1][i], (double) x[2][i], (double) x[3][i] },
                          BandQuad { (double) x[4][i], (double) x[5][i], (double) x[6][i], (double) x[7][i] } };
#pragma GCC unroll 2
        for (int q = 0; q < 2; ++q)
        {
            Dsp::directFormSection<true> (v[q], tiny[q], a1[q][0], a2[q][0], b0[q][0], b1[q][0], b2[q][0], s1[q][0], s2[q][0]);
            tiny[q] = -tiny[q];
        }
#pragma GCC unroll 8
        for (int k = 1; k < bandStages; ++k)
#pragma GCC unroll 2
            for (int q = 0; q < 2; ++q)
                Dsp::directFormSection<false> (v[q], tiny[q], a1[q][k], a2[q][k], b0[q][k], b1[q][k], b2[q][k], s1[q][k], s2[q][k]);
        for (int l = 0; l < lanes; ++l)
            x[l][i] = (float) v[l / 4][l % 4];
    }
    for (int l = 0; l < lanes; ++l)
    {
        const int q = l / 4, j = l % 4;
        auto* ds = lane[l].state->getStageStates();
        for (int k = 0; k < bandStages; ++k)
        {
            ds[k].s1 = s1[q][k][j];
            ds[k].s2 = s2[q][k][j];
        }
        lane[l].state->setTiny (tiny[q][j]);
    }
}

/** The three sections of one half of two cascades: lanes 0 and 1 run
    sections 0 to 2 of cascades a and b, lanes 2 and 3 sections 3 to 5.
    Each lane does the arithmetic of sectionStep for its section (the same
    operations in the same order); tiny is subtracted in section 0 only
    (lanes 2 and 3 hold +0, which leaves every value as it is) and flipped
    there.

    Fused: each section's sums reordered so that, compiled with fused
    multiply-adds, one operation lies between a section's state and the
    next one: the same filter within double rounding, not bit for bit.
    Compiled by the caller's target (AVX, or AVX2 with FMA when fused). */
template <bool Fused>
__attribute__ ((always_inline)) inline void halvesStep (BandQuad& x, BandQuad& tiny,
                                                                         const BandQuad (&a1)[bandStages / 2],
                                                                         const BandQuad (&a2)[bandStages / 2],
                                                                         const BandQuad (&b0)[bandStages / 2],
                                                                         const BandQuad (&b1)[bandStages / 2],
                                                                         const BandQuad (&b2)[bandStages / 2],
                                                                         BandQuad (&s1)[bandStages / 2],
                                                                         BandQuad (&s2)[bandStages / 2]) noexcept
{
    if constexpr (Fused)
    {
        x -= tiny;
        tiny = tiny * BandQuad { -1.0, -1.0, 1.0, 1.0 };
#pragma GCC unroll 4
        for (int k = 0; k < bandStages / 2; ++k)
            fusedSection (x, a1[k], a2[k], b0[k], b1[k], b2[k], s1[k], s2[k]);
        return;
    }
    Dsp::directFormSection<true> (x, tiny, a1[0], a2[0], b0[0], b1[0], b2[0], s1[0], s2[0]);
    tiny = tiny * BandQuad { -1.0, -1.0, 1.0, 1.0 };
#pragma GCC unroll 4
    for (int k = 1; k < bandStages / 2; ++k)
        Dsp::directFormSection<false> (x, tiny, a1[k], a2[k], b0[k], b1[k], b2[k], s1[k], s2[k]);
}

/** True where every section of the cascade has a numerator b0 (1 +- z^-1)^2,
    as the Butterworth band-passes have, and the product of the b0 stays far
    from underflow and overflow. */
bool hasBandPassNumerators (const BandLane& lane) noexcept
{
    const Dsp::Stage* st = lane.cascade->getStages();
    double product = 1.0;
    for (int k = 0; k < bandStages; ++k)
    {
        if (st[k].b2 != st[k].b0 || std::abs (st[k].b1) != 2.0 * std::abs (st[k].b0))
            return false;
        product *= st[k].b0;
    }
    return std::abs (product) > 1.0e-150 && std::abs (product) < 1.0e150;
}

/** The two samples' pairs of a vector to their places in a block line whose
    pairs lie Stride doubles apart (2: side by side; 4: runBandHalvesScaled's
    records, pair first). */
template <int Stride>
__attribute__ ((target ("avx"), always_inline)) inline void storeBandPairs (double* line, __m256d pairs) noexcept
{
    if constexpr (Stride == 2)
        _mm256_store_pd (line, pairs);
    else
    {
        _mm_store_pd (line, _mm256_castpd256_pd128 (pairs));
        _mm_store_pd (line + Stride, _mm256_extractf128_pd (pairs, 1));
    }
}

/** Both cascades' samples of a block as doubles, side by side (cascade a at
    even places), while runBandHalvesWith runs: the input (each float times
    inputGain first), then the first half's result, then the output. With
    `tiny`, the alternating tiny value of each cascade is subtracted on the
    way in (tiny[0] and tiny[1] from the first sample on), as the first
    section would. Stride: see storeBandPairs. */
template <int Stride = 2>
__attribute__ ((target ("avx"), noinline)) void loadBandLine (double* line, const float* xa, const float* xb, int n,
                                                    const double* tiny, float inputGain) noexcept
{
    static_assert (Stride == 2 || Stride == 4);
    const __m256d sub = tiny != nullptr ? _mm256_setr_pd (tiny[0], tiny[1], -tiny[0], -tiny[1]) : _mm256_setzero_pd();
    const __m128 g = _mm_set1_ps (inputGain);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        // Both cascades often read the same samples: one load then.
        const __m128 a = _mm_mul_ps (_mm_loadu_ps (xa + i), g);
        const __m128 b = xb == xa ? a : _mm_mul_ps (_mm_loadu_ps (xb + i), g);
        storeBandPairs<Stride> (line + Stride * i, _mm256_sub_pd (_mm256_cvtps_pd (_mm_unpacklo_ps (a, b)), sub));
        storeBandPairs<Stride> (line + Stride * (i + 2), _mm256_sub_pd (_mm256_cvtps_pd (_mm_unpackhi_ps (a, b)), sub));
    }
    for (; i < n; ++i)
    {
        const double sign = (i & 1) != 0 ? -1.0 : 1.0;
        line[Stride * i] = (double) (xa[i] * inputGain) - (tiny != nullptr ? sign * tiny[0] : 0.0);
        line[Stride * i + 1] = (double) (xb[i] * inputGain) - (tiny != nullptr ? sign * tiny[1] : 0.0);
    }
}

/** Writes the outputs of a block (a b a b ..., side by side) back as floats,
    each cascade's times its gain (b's only without `single`). */
__attribute__ ((target ("avx"), noinline)) void storeBandLine (const double* line, float* xa, float* xb, bool single, int n,
                                                     double gainA, double gainB) noexcept
{
    const __m256d gain = _mm256_setr_pd (gainA, gainB, gainA, gainB);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 lo = _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_load_pd (line + 2 * i), gain));
        const __m128 hi = _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_load_pd (line + 2 * (i + 2)), gain));
        if (! single)
            _mm_storeu_ps (xb + i, _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (3, 1, 3, 1)));
        _mm_storeu_ps (xa + i, _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (2, 0, 2, 0)));
    }
    for (; i < n; ++i)
    {
        if (! single)
            xb[i] = (float) (line[2 * i + 1] * gainB);
        xa[i] = (float) (line[2 * i] * gainA);
    }
}

/** Two samples of both bands of a block line (a b a b ...) times their
    gains, as floats, still side by side. */
__attribute__ ((target ("avx"), always_inline)) inline __m128 bandPairFloats (const double* line, const __m256d& gain) noexcept
{
    return _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_load_pd (line), gain));
}

/** The samples from i up to n of a block line (a b a b ...), one by one:
    each band's double times its gain, rounded to a float, then its input
    gain, clamp and output gain, then the sum. The vector loops below leave
    their last few samples to it. */
inline void clampAndSumBandLineFrom (int i, const double* line, double gainA, double gainB, const ClipSum& clip,
                                     int n) noexcept
{
    for (; i < n; ++i)
    {
        const float band[2] = { (float) (line[2 * i] * gainA), (float) (line[2 * i + 1] * gainB) };
        float v[2];
        for (int k = 0; k < 2; ++k)
            v[k] = clip.outGain[k] * std::clamp (band[k] * clip.inGain[k], -clip.limit[k], clip.limit[k]);
        clip.sum[i] = v[0] + v[1];
    }
}

/** The two bands of loadBandLine's block, as storeBandLine would write them
    back, through clampAndSumBands<2> into the sum, in one pass: each band's
    float is its double times its gain, rounded, then its input gain, clamp
    and output gain, then the sum, the same operations in the same order (the
    bands stay side by side, a b a b ..., until a pairwise sum adds each
    sample's two), so the sum is the same bit for bit. AVX without FMA, and
    kept out of line: inlined into an FMA caller, GCC would fuse a product
    into the sum. */
__attribute__ ((target ("avx"), noinline)) void clampAndSumBandLine (const double* line, double gainA, double gainB,
                                                           const ClipSum& clip, int n) noexcept
{
    const __m256d gain = _mm256_setr_pd (gainA, gainB, gainA, gainB);
    // Each band's constants at its places: a b a b ...
    const float* const g = clip.inGain;
    const float* const l = clip.limit;
    const float* const o = clip.outGain;
    const __m256 gi = _mm256_setr_ps (g[0], g[1], g[0], g[1], g[0], g[1], g[0], g[1]);
    const __m256 hi = _mm256_setr_ps (l[0], l[1], l[0], l[1], l[0], l[1], l[0], l[1]);
    const __m256 lo = _mm256_setr_ps (-l[0], -l[1], -l[0], -l[1], -l[0], -l[1], -l[0], -l[1]);
    const __m256 go = _mm256_setr_ps (o[0], o[1], o[0], o[1], o[0], o[1], o[0], o[1]);
    float* const sum = clip.sum;
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        // Samples 0, 1, 4, 5 and 2, 3, 6, 7 of the eight: the pairwise sum
        // of the two vectors gives them in order.
        const __m256 x = _mm256_insertf128_ps (_mm256_castps128_ps256 (bandPairFloats (line + 2 * i, gain)),
                                               bandPairFloats (line + 2 * (i + 4), gain), 1);
        const __m256 y = _mm256_insertf128_ps (_mm256_castps128_ps256 (bandPairFloats (line + 2 * (i + 2), gain)),
                                               bandPairFloats (line + 2 * (i + 6), gain), 1);
        const __m256 vx = _mm256_mul_ps (go, _mm256_max_ps (lo, _mm256_min_ps (hi, _mm256_mul_ps (x, gi))));
        const __m256 vy = _mm256_mul_ps (go, _mm256_max_ps (lo, _mm256_min_ps (hi, _mm256_mul_ps (y, gi))));
        _mm256_storeu_ps (sum + i, _mm256_hadd_ps (vx, vy));
    }
    clampAndSumBandLineFrom (i, line, gainA, gainB, clip, n);
}

/** loadBandLine with the tiny values, eight samples a round in vectors of
    eight doubles (AVX-512, no FMA: nothing to fuse): the same operations on
    every sample, so the same line. */
__attribute__ ((target ("avx512f,avx512dq,avx512vl,avx2"), noinline)) void loadBandLineWide (double* line, const float* xa,
                                                                                            const float* xb, int n,
                                                                                            const double* tiny,
                                                                                            float inputGain) noexcept
{
    const __m512d sub = _mm512_setr_pd (tiny[0], tiny[1], -tiny[0], -tiny[1], tiny[0], tiny[1], -tiny[0], -tiny[1]);
    const __m256 g = _mm256_set1_ps (inputGain);
    const __m512i first = _mm512_setr_epi64 (0, 8, 1, 9, 2, 10, 3, 11), second = _mm512_setr_epi64 (4, 12, 5, 13, 6, 14, 7, 15);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m512d a = _mm512_maskz_cvtps_pd (0xff, _mm256_mul_ps (_mm256_loadu_ps (xa + i), g));
        const __m512d b = xb == xa ? a : _mm512_maskz_cvtps_pd (0xff, _mm256_mul_ps (_mm256_loadu_ps (xb + i), g));
        _mm512_store_pd (line + 2 * i, _mm512_sub_pd (_mm512_permutex2var_pd (a, first, b), sub));
        _mm512_store_pd (line + 2 * i + 8, _mm512_sub_pd (_mm512_permutex2var_pd (a, second, b), sub));
    }
    for (; i < n; ++i)
    {
        const double sign = (i & 1) != 0 ? -1.0 : 1.0;
        line[2 * i] = (double) (xa[i] * inputGain) - sign * tiny[0];
        line[2 * i + 1] = (double) (xb[i] * inputGain) - sign * tiny[1];
    }
}

/** clampAndSumBandLine eight samples a round with both bands in one vector
    of sixteen floats (AVX-512 without FMA: no product fused into the sum):
    the same operations on every sample, so the same sum bit for bit. */
__attribute__ ((target ("avx512f,avx512dq,avx512vl,avx2"), noinline)) void clampAndSumBandLineWide (const double* line,
                                                                                                   double gainA, double gainB,
                                                                                                   const ClipSum& clip,
                                                                                                   int n) noexcept
{
    const __m512d gain = _mm512_setr_pd (gainA, gainB, gainA, gainB, gainA, gainB, gainA, gainB);
    // Lanes 0 to 7 band a, 8 to 15 band b.
    const float* g[] = { clip.inGain, clip.limit, clip.outGain };
    __m512 k[4];
    for (int j = 0; j < 4; ++j)
    {
        const float a = j < 3 ? g[j][0] : -clip.limit[0], b = j < 3 ? g[j][1] : -clip.limit[1];
        k[j] = _mm512_insertf32x8 (_mm512_set1_ps (a), _mm256_set1_ps (b), 1);
    }
    const __m512 gi = k[0], hi = k[1], go = k[2], lo = k[3];
    const __m512i split = _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 f0 = _mm512_maskz_cvtpd_ps (0xff, _mm512_mul_pd (_mm512_load_pd (line + 2 * i), gain));
        const __m256 f1 = _mm512_maskz_cvtpd_ps (0xff, _mm512_mul_pd (_mm512_load_pd (line + 2 * i + 8), gain));
        const __m512 band = _mm512_maskz_permutexvar_ps (0xffff, split, _mm512_insertf32x8 (_mm512_castps256_ps512 (f0), f1, 1));
        const __m512 v = _mm512_mul_ps (go, _mm512_maskz_max_ps (0xffff, lo, _mm512_maskz_min_ps (0xffff, hi, _mm512_mul_ps (band, gi))));
        _mm256_storeu_ps (clip.sum + i, _mm256_add_ps (_mm512_maskz_extractf32x8_ps (0xff, v, 0), _mm512_maskz_extractf32x8_ps (0xff, v, 1)));
    }
    clampAndSumBandLineFrom (i, line, gainA, gainB, clip, n);
}

/** Runs two cascades over their buffers as runBandPair does, with AVX, in
    half the vector steps: the first three sections take sample i while the
    last three take the first three's result for sample i - lag, side by side
    in one vector of four lanes. The lag keeps one step's long chain of
    dependent operations off the next few steps. Every sample gets exactly
    the operations of runBandPair in the same order, so the outputs are the
    same. With `single`, lane b repeats lane a and nothing of it is kept.
    Blocks of up to maxBlockSize samples. Fused: halvesStep<true>, for
    runBandHalvesFused, with the tiny values subtracted as the block is
    converted to doubles.

    The block is converted once into one line of doubles that every step
    reads and writes in place (loadBandLine), so that a step takes two
    pairs of lanes from memory and leaves two.

    Each cascade reads its lane's input() (times inputGain) and writes its
    buffer. With `clip` (both lanes kept), the outputs go through
    clampAndSumBandLine into clip->sum instead of into the buffers. */
template <bool Fused>
__attribute__ ((always_inline)) inline void runBandHalvesWith (const BandLane& a, const BandLane& b, bool single, int n,
                                                               const ClipSum* clip, float inputGain) noexcept
{
    constexpr int half = bandStages / 2;
    constexpr int lag = 8;
    typedef double Pair __attribute__ ((vector_size (16)));
    if (n <= 0)
        return;
    n = std::min (n, MultiBandDist::maxBlockSize);
    auto* da = a.state->getStageStates();
    auto* db = b.state->getStageStates();
    BandQuad a1[half], a2[half], b0[half], b1[half], b2[half], s1[half], s2[half];
    loadSectionHalves (a, b, a1, a2, b0, b1, b2, s1, s2);
    BandQuad tiny { a.state->getTiny(), b.state->getTiny(), 0.0, 0.0 };
    float* xa = a.buffer;
    float* xb = b.buffer;
    // Step i reads its input at 2i and the first half's result for i - lag
    // at 2 (i - lag); it leaves its first half's result at 2i and the output
    // for i - lag at 2 (i - lag).
    alignas (32) double line[2 * MultiBandDist::maxBlockSize];
    if constexpr (Fused)
    {
        const double entering[2] = { tiny[0], tiny[1] };
        loadBandLine (line, a.input(), single ? a.input() : b.input(), n, entering, inputGain);
        if ((n & 1) != 0)
            tiny = -tiny;
    }
    else
        loadBandLine (line, a.input(), single ? a.input() : b.input(), n, nullptr, inputGain);

    // Lanes 0 and 1 of a step's vector to `here`, 2 and 3 to `lagged`: the
    // last two element by element, which GCC stores straight from the
    // register (a shuffle of them into a pair went through the stack).
    auto storeHalves = [] (Pair* here, Pair* lagged, const BandQuad& v) __attribute__ ((always_inline)) {
        *here = __builtin_shufflevector (v, v, 0, 1);
        double* const high = reinterpret_cast<double*> (lagged);
        high[0] = v[2];
        high[1] = v[3];
    };
    auto step = [&] (BandQuad& v, BandQuad& t, BandQuad (&r1)[half], BandQuad (&r2)[half]) __attribute__ ((always_inline)) {
        if constexpr (Fused)
        {
#pragma GCC unroll 4
            for (int k = 0; k < half; ++k)
                fusedSection (v, a1[k], a2[k], b0[k], b1[k], b2[k], r1[k], r2[k]);
        }
        else
            halvesStep<false> (v, t, a1, a2, b0, b1, b2, r1, r2);
    };
    // Steps where only one half has a sample: the other half keeps its states.
    auto partialStep = [&] (int i) __attribute__ ((always_inline)) {
        const bool firstHalf = i < n, lastHalf = i >= lag;
        if (! firstHalf && ! lastHalf)
            return;
        BandQuad v { firstHalf ? line[2 * i] : 0.0, firstHalf ? line[2 * i + 1] : 0.0,
                     lastHalf ? line[2 * (i - lag)] : 0.0, lastHalf ? line[2 * (i - lag) + 1] : 0.0 };
        BandQuad k1[half], k2[half];
        for (int k = 0; k < half; ++k)
        {
            k1[k] = s1[k];
            k2[k] = s2[k];
        }
        const BandQuad keptTiny = tiny;
        step (v, tiny, s1, s2);
        for (int k = 0; k < half; ++k)
        {
            // Lanes 0 and 1 from the first vector, 2 and 3 from the second.
            s1[k] = firstHalf ? __builtin_shufflevector (s1[k], k1[k], 0, 1, 6, 7) : __builtin_shufflevector (k1[k], s1[k], 0, 1, 6, 7);
            s2[k] = firstHalf ? __builtin_shufflevector (s2[k], k2[k], 0, 1, 6, 7) : __builtin_shufflevector (k2[k], s2[k], 0, 1, 6, 7);
        }
        if (! firstHalf)
            tiny = keptTiny;
        if (firstHalf)
        {
            line[2 * i] = v[0];
            line[2 * i + 1] = v[1];
        }
        if (lastHalf)
        {
            line[2 * (i - lag)] = v[2];
            line[2 * (i - lag) + 1] = v[3];
        }
    };
    const int full = std::max (lag, n);
    for (int i = 0; i < std::min (lag, n); ++i)
        partialStep (i);
    {
        // Both halves busy: states stay in registers.
        BandQuad r1[half], r2[half];
        for (int k = 0; k < half; ++k)
        {
            r1[k] = s1[k];
            r2[k] = s2[k];
        }
        BandQuad t = tiny;
        for (int i = lag; i < n; ++i)
        {
            Pair* here = reinterpret_cast<Pair*> (line + 2 * i);
            Pair* lagged = reinterpret_cast<Pair*> (line + 2 * (i - lag));
            BandQuad v = __builtin_shufflevector (*here, *lagged, 0, 1, 2, 3);
            step (v, t, r1, r2);
            storeHalves (here, lagged, v);
        }
        for (int k = 0; k < half; ++k)
        {
            s1[k] = r1[k];
            s2[k] = r2[k];
        }
        tiny = t;
    }
    for (int i = full; i < n + lag; ++i)
        partialStep (i);
    if (clip != nullptr && ! single)
        clampAndSumBandLine (line, 1.0, 1.0, *clip, n);
    else
        storeBandLine (line, xa, xb, single, n, 1.0, 1.0);
    // A cascade's first half of sections ran in `lane`, its second half in lane + 2.
    const auto keepStates = [&s1, &s2] (auto* d, int lane) __attribute__ ((always_inline))
    {
        for (int k = 0; k < half; ++k)
        {
            d[k].s1 = s1[k][lane];
            d[k].s2 = s2[k][lane];
            d[k + half].s1 = s1[k][lane + 2];
            d[k + half].s2 = s2[k][lane + 2];
        }
    };
    keepStates (da, 0);
    a.state->setTiny (tiny[0]);
    if (single)
        return;
    keepStates (db, 1);
    b.state->setTiny (tiny[1]);
}

/** One section of runBandHalvesScaled's form: the new state w from the
    input v and the states, then v the section's output; the newer state
    becomes the older and w the newer. V: four lanes, or the two of one half
    (the same operations on each lane). */
template <class V>
__attribute__ ((always_inline)) inline void scaledSection (V& v, const V& a1, const V& a2, const V& b1, V& newer, V& older) noexcept
{
    const V w = (v - a2 * older) - a1 * newer;
    v = w + (b1 * newer + older);
    older = newer;
    newer = w;
}

/** Steps a round of runScaledRecords<true> (ten ran faster than fifteen;
    GCC keeps a few copies between registers either way). */
constexpr int mergedRound = 10;

/** x - a b with one rounding, for mergedHalf, whose fourth-order recursion
    needs its products fused: left to the compiler, the sanitizer build at
    -O1 left them unfused, and Metal Treble's clean channel came out 55 dB
    off its stored render. The optimized build fused the same ones. */
__attribute__ ((target ("avx2,fma"), always_inline)) inline BandQuad minusProduct (const BandQuad& x, const BandQuad& a,
                                                                                   const BandQuad& b) noexcept
{
    return _mm256_fnmadd_pd (a, b, x);
}

__attribute__ ((target ("avx2,fma"), always_inline)) inline BandPair minusProduct (const BandPair& x, const BandPair& a,
                                                                                   const BandPair& b) noexcept
{
    return _mm_fnmadd_pd (a, b, x);
}

/** One half of runBandHalvesScaled's merged form: its first two sections as
    one of fourth order, a low-pass numerator times a high-pass one, (1 - z^-2)^2,
    over the denominators' product, then its third section as it is: seven
    operations (four multiply-adds) and four instead of three sections of
    four (each three multiply-adds and an add). The fourth-order
    section's denominator d1..d4 lies in a1[0], a2[0], a1[1], a2[1] and its
    states W[n-1]..W[n-4] in newer[0], older[0], newer[1], older[1]. */
template <class V>
__attribute__ ((target ("avx2,fma"), always_inline)) inline void mergedHalf (V& v, const V (&a1)[bandStages / 2],
                                                                              const V (&a2)[bandStages / 2],
                                                                              const V (&b1)[bandStages / 2],
                                                                              V (&newer)[bandStages / 2],
                                                                              V (&older)[bandStages / 2]) noexcept
{
    const V w = minusProduct (minusProduct (minusProduct (minusProduct (v, a2[1], older[1]), a1[1], newer[1]), a2[0], older[0]),
                              a1[0], newer[0]);
    v = (w - older[0]) + (older[1] - older[0]);
    older[1] = newer[1];
    newer[1] = older[0];
    older[0] = newer[0];
    newer[0] = w;
    scaledSection (v, a1[2], a2[2], b1[2], newer[2], older[2]);
}

/** Where the sections k and k + 1 of a cascade, k in {0, 3}, run as one of
    fourth order (mergedHalf): their numerators are (1 + z^-1)^2 and
    (1 - z^-1)^2 in either order, and their denominators' product at z = 1
    stays above a floor. Below it (poles very near z = 1: narrow bands low
    down, high rates) the fourth-order recursion's rounding grows as that
    product shrinks, and the sections run one by one. Band-passes of 20 Hz
    to 20 kHz at 96 to 384 kHz above the floor took white noise within
    -117 dB (peak) of the exact filter; below it, down to -76 dB. */
bool mergesInFourths (const BandLane& lane) noexcept
{
    constexpr double floor = 1.5e-10;
    const Dsp::Stage* st = lane.cascade->getStages();
    for (int k : { 0, 3 })
    {
        const Dsp::Stage& x = st[k];
        const Dsp::Stage& y = st[k + 1];
        if (x.b1 / x.b0 != -(y.b1 / y.b0))
            return false;
        if (! ((1.0 + x.a1 + x.a2) * (1.0 + y.a1 + y.a2) >= floor))
            return false;
    }
    return true;
}

/** The states W[n-1]..W[n-4] of the fourth-order section that two sections
    make, in place of theirs: the first's numerator 1 + beta z^-1 + z^-2 and
    states e1, e2 (its w[n-1], w[n-2]), the second's denominator
    1 + c1 z^-1 + c2 z^-2 and states f1, f2. The first's w is W through the
    second's denominator, the second's W through the first's numerator: four
    equations, solved in closed form (beta - c1 and 1 - c2 are never 0 for a
    stable second section), then once more for what the solution leaves
    over. Where a high-pass numerator meets poles near z = 1 the equations
    are ill-conditioned, and the closed form alone leaves states whose
    sections' states differ from the given ones by far more than their
    rounding; that error, repeated block after block, reached -95 dB in
    one-sample blocks. With the second pass it is the rounding's. */
__attribute__ ((always_inline)) inline void solveFourthOrderStates (const BandQuad& c1, const BandQuad& c2, const BandQuad& beta,
                                                                    BandQuad& e1, BandQuad& e2, BandQuad& f1, BandQuad& f2) noexcept
{
    const BandQuad p = beta - c1, q = 1.0 - c2;
    const BandQuad overP = 1.0 / p, overQ = 1.0 / q, overDet = 1.0 / (c1 * p * q - q * q - c2 * p * p);
    const auto solve = [&] (const BandQuad& x1, const BandQuad& x2, const BandQuad& y1, const BandQuad& y2, BandQuad (&w)[4])
        __attribute__ ((always_inline)) {
        const BandQuad r1 = y1 - x1, r2 = y2 - x2;
        w[2] = (p * q * x2 - q * r1 - c2 * p * r2) * overDet;
        w[1] = (r1 - q * w[2]) * overP;
        w[3] = (r2 - p * w[2]) * overQ;
        w[0] = x1 - c1 * w[1] - c2 * w[2];
    };
    BandQuad w[4], d[4];
    solve (e1, e2, f1, f2, w);
    solve (e1 - (w[0] + c1 * w[1] + c2 * w[2]), e2 - (w[1] + c1 * w[2] + c2 * w[3]), f1 - (w[0] + beta * w[1] + w[2]),
           f2 - (w[1] + beta * w[2] + w[3]), d);
    e1 = w[0] + d[0];
    e2 = w[1] + d[1];
    f1 = w[2] + d[2];
    f2 = w[3] + d[3];
}

/** The steps of runBandHalvesScaled from `from` to `to`, where both halves
    have a sample (see there), on its records and states. Out of line, so
    that the states and coefficients have the registers to themselves. */
template <bool Merged>
__attribute__ ((target ("avx2,fma"), noinline)) void runScaledRecords (double* rec, int from, int to, const BandQuad (&k1)[bandStages / 2],
                                                                       const BandQuad (&k2)[bandStages / 2],
                                                                       const BandQuad (&kb)[bandStages / 2],
                                                                       BandQuad (&s1)[bandStages / 2], BandQuad (&s2)[bandStages / 2]) noexcept
{
    constexpr int half = bandStages / 2, lag = scaledLag, round = Merged ? mergedRound : 7;
    typedef double Pair __attribute__ ((vector_size (16)));
    BandQuad a1[half], a2[half], b1[half], r1[half], r2[half];
    for (int k = 0; k < half; ++k)
    {
        a1[k] = k1[k];
        a2[k] = k2[k];
        b1[k] = kb[k];
        r1[k] = s1[k];
        r2[k] = s2[k];
    }
    auto step = [&] (int i) __attribute__ ((always_inline, target ("avx2,fma"))) {
        BandQuad* const r = reinterpret_cast<BandQuad*> (rec + 4 * i);
        BandQuad v = *r;
        if constexpr (Merged)
            mergedHalf (v, a1, a2, b1, r1, r2);
        else
#pragma GCC unroll 4
            for (int k = 0; k < half; ++k)
                scaledSection (v, a1[k], a2[k], b1[k], r1[k], r2[k]);
        // The output for i - lag side by side with the ones before it, over
        // records already read (see runBandHalvesScaled).
        __builtin_memcpy (rec + 2 * (i - lag), reinterpret_cast<const double*> (&v) + 2, sizeof (Pair));
        *reinterpret_cast<Pair*> (rec + 4 * (i + lag) + 2) = __builtin_shufflevector (v, v, 0, 1);
    };
    // Seven steps a round bring every state back to the register it started
    // in (each step's input becomes a state and a state the next input).
    int i = from;
    for (; i + round <= to; i += round)
#pragma GCC unroll 16
        for (int j = 0; j < round; ++j)
            step (i + j);
    for (; i < to; ++i)
        step (i);
    for (int k = 0; k < half; ++k)
    {
        s1[k] = r1[k];
        s2[k] = r2[k];
    }
}

/** runBandHalvesWith<true> for two cascades whose every section's numerator
    is b0 (1 +- z^-1)^2 (hasBandPassNumerators): each section leaves its b0
    to the end, so its input, output and states are divided by the b0 of the
    sections before it while the block runs (four operations a section
    instead of five, one product as the output is stored; the output is the
    new state plus a sum of the older ones, so that three operations lie
    between a section's input and its output): the same filter within double
    rounding.

    The block lies in one record of four doubles per step, the step's whole
    vector: the input of sample i and the first half's result for i - lag.
    A step loads its record whole, writes its first half's result into the
    record of step i + lag, so that no lane crosses a vector in the loop,
    and its output for i - lag (lanes 2 and 3) to doubles 2 (i - lag) and
    2 (i - lag) + 1 from the block's start, in records the steps have read:
    the outputs end up side by side (a b a b ...) for the last pass, which
    then reads whole vectors (this ran faster than writing the vector back
    over its record and reading the outputs four doubles apart). The record
    of step i + lag is read whole, wider than the store that filled it:
    the lag of 16 gives the store time to reach the cache first. Seven steps
    a round, which brings every state back to the register it started in
    (each step's input becomes a state and a state the next input). Every
    sample gets the operations of the plain halves in the same order, so
    the outputs and states are the same bit for bit.

    Merged (both cascades mergesInFourths): each half's first two sections,
    a low-pass and a high-pass numerator, run as one of fourth order
    (mergedHalf): eleven operations a step (seven multiply-adds) instead of
    twelve (nine). Their states are solved for the fourth-order section's
    as the block starts and made back from them as it ends
    (solveFourthOrderStates), so the cascade's states keep their meaning
    between blocks: the same filter within double rounding. */
template <bool Merged>
__attribute__ ((target ("avx2,fma"))) void runBandHalvesScaled (const BandLane& a, const BandLane& b, bool single, int n,
                                                                 const ClipSum* clip, float inputGain) noexcept
{
    constexpr int half = bandStages / 2;
    constexpr int lag = scaledLag;
    if (n <= 0)
        return;
    n = std::min (n, MultiBandDist::maxBlockSize);
    const Dsp::Stage* sa = a.cascade->getStages();
    const Dsp::Stage* sb = b.cascade->getStages();
    auto* da = a.state->getStageStates();
    auto* db = b.state->getStageStates();
    BandQuad a1[half], a2[half], b0[half], b1[half], b2[half], s1[half], s2[half];
    loadSectionHalves (a, b, a1, a2, b0, b1, b2, s1, s2);
    // The b0 of the sections before each one, its numerator's middle term
    // over b0 (+-2) in b1, and the product of all b0 at the output.
    BandQuad before[half];
    double ga = 1.0, gb = 1.0;
    for (int k = 0; k < bandStages; ++k)
    {
        const int lane = k < half ? 0 : 2;
        before[k % half][lane] = ga;
        before[k % half][lane + 1] = gb;
        ga *= sa[k].b0;
        gb *= sb[k].b0;
    }
    for (int k = 0; k < half; ++k)
    {
        b1[k] /= b0[k];
        s1[k] /= before[k];
        s2[k] /= before[k];
    }
    // Merged: the first two sections of each half as one (mergedHalf), their
    // states converted on the way in and back on the way out.
    const BandQuad c1 = a1[1], c2 = a2[1], beta = b1[0];
    if constexpr (Merged)
    {
        const BandQuad d1 = a1[0] + c1, d2 = a2[0] + c2 + a1[0] * c1, d3 = a1[0] * c2 + a2[0] * c1, d4 = a2[0] * c2;
        solveFourthOrderStates (c1, c2, beta, s1[0], s2[0], s1[1], s2[1]);
        a1[0] = d1;
        a2[0] = d2;
        a1[1] = d3;
        a2[1] = d4;
    }
    double tiny[2] = { a.state->getTiny(), b.state->getTiny() };
    // Record i: the input of sample i (lanes 0 and 1) and the first half's
    // result for i - lag (2 and 3); step i writes the output for i - lag at
    // rec + 2 (i - lag), below record i.
    alignas (32) double rec[4 * (MultiBandDist::maxBlockSize + lag)];
    loadBandLine<4> (rec, a.input(), single ? a.input() : b.input(), n, tiny, inputGain);
    if ((n & 1) != 0)
        tiny[0] = -tiny[0], tiny[1] = -tiny[1];

    // Steps where only one half has a sample, `from` to `to`: the first half
    // (the steps before lag) or the last (from n on), in the two lanes of
    // that half alone; the other half keeps its states.
    auto partialSteps = [&] (int from, int to, bool firstHalf) __attribute__ ((always_inline, target ("avx2,fma"))) {
        if (from >= to)
            return;
        const int lane = firstHalf ? 0 : 2;
        auto pair = [lane] (const BandQuad& q) __attribute__ ((always_inline)) { return BandPair { q[lane], q[lane + 1] }; };
        BandPair p1[half], p2[half], pa1[half], pa2[half], pb1[half];
        for (int k = 0; k < half; ++k)
        {
            p1[k] = pair (s1[k]);
            p2[k] = pair (s2[k]);
            pa1[k] = pair (a1[k]);
            pa2[k] = pair (a2[k]);
            pb1[k] = pair (b1[k]);
        }
        // In: lanes 0 and 1 of record i (first half) or 2 and 3; out: the
        // first half's result to record i + lag, the output for i - lag to
        // rec + 2 (i - lag) (see runScaledRecords).
        for (int i = from; i < to; ++i)
        {
            double* const into = firstHalf ? rec + 4 * (i + lag) + 2 : rec + 2 * (i - lag);
            BandPair v;
            __builtin_memcpy (&v, rec + 4 * i + lane, sizeof v);
            if constexpr (Merged)
                mergedHalf (v, pa1, pa2, pb1, p1, p2);
            else
#pragma GCC unroll 4
                for (int k = 0; k < half; ++k)
                    scaledSection (v, pa1[k], pa2[k], pb1[k], p1[k], p2[k]);
            __builtin_memcpy (into, &v, sizeof v);
        }
        for (int k = 0; k < half; ++k)
        {
            s1[k][lane] = p1[k][0];
            s1[k][lane + 1] = p1[k][1];
            s2[k][lane] = p2[k][0];
            s2[k][lane + 1] = p2[k][1];
        }
    };
    // The steps before the first full one run the first half only, those
    // after the last full one the last half only (in a block shorter than
    // the lag, none runs between them).
    partialSteps (0, std::min (lag, n), true);
    if (n > lag)
        runScaledRecords<Merged> (rec, lag, n, a1, a2, b1, s1, s2);
    partialSteps (std::max (lag, n), n + lag, false);
    // The outputs, a b a b ..., from the start of the records.
    if (clip != nullptr && ! single)
        clampAndSumBandLine (rec, ga, gb, *clip, n);
    else
        storeBandLine (rec, a.buffer, b.buffer, single, n, ga, gb);
    if constexpr (Merged)
    {
        // Each half's first two sections' states from W[n-1]..W[n-4].
        const BandQuad w1 = s1[0], w2 = s2[0], w3 = s1[1], w4 = s2[1];
        s1[0] = w1 + c1 * w2 + c2 * w3;
        s2[0] = w2 + c1 * w3 + c2 * w4;
        s1[1] = w1 + beta * w2 + w3;
        s2[1] = w2 + beta * w3 + w4;
    }
    // A cascade's first half of sections ran in `lane`, its second half in lane + 2.
    const auto keepStates = [&s1, &s2, &before] (auto* d, int lane) __attribute__ ((always_inline))
    {
        for (int k = 0; k < half; ++k)
        {
            const BandQuad k1 = s1[k] * before[k], k2 = s2[k] * before[k];
            d[k].s1 = k1[lane];
            d[k].s2 = k2[lane];
            d[k + half].s1 = k1[lane + 2];
            d[k + half].s2 = k2[lane + 2];
        }
    };
    keepStates (da, 0);
    a.state->setTiny (tiny[0]);
    if (single)
        return;
    keepStates (db, 1);
    b.state->setTiny (tiny[1]);
}

__attribute__ ((target ("avx"))) void runBandHalves (const BandLane& a, const BandLane& b, bool single, int n,
                                                     const ClipSum* clip, float inputGain) noexcept
{
    runBandHalvesWith<false> (a, b, single, n, clip, inputGain);
}

/** runBandHalvesScaled with each cascade in thirds instead of
    halves, in vectors of eight doubles (AVX-512): lanes 0 and 1 run sections
    0 and 1 of cascades a and b on sample i, lanes 2 and 3 sections 2 and 3
    on the first third's result for sample i - lag, lanes 4 and 5 sections 4
    and 5 on the second third's result for i - 2 lag (lanes 6 and 7 idle).
    Every sample gets the same operations in the same order as in halves
    that keep every section on its own (runBandHalvesScaled<false>), so the
    outputs and states are the same as theirs bit for bit (and within double
    rounding of the merged halves'); a step's chain is
    two sections long instead of three, and the coefficients and states stay
    in the 32 registers. Where every third has a sample, the vectors of the
    next lag steps stay in registers too (a ring, each made as the step a lag
    before it ends); where only some have one (the first and last two lags of
    a block), the others' lanes keep their states. Both cascades must have
    band-pass numerators. */
#pragma GCC push_options
#pragma GCC target ("avx512f,avx512dq,avx512vl,avx2,fma")
void runBandThirdsScaled (const BandLane& a, const BandLane& b, bool single, int n, const ClipSum* clip,
                          float inputGain) noexcept
{
    constexpr int third = bandStages / 3;
    constexpr int lag = 8;
    if (n <= 0)
        return;
    n = std::min (n, MultiBandDist::maxBlockSize);
    const Dsp::Stage* sa = a.cascade->getStages();
    const Dsp::Stage* sb = b.cascade->getStages();
    auto* da = a.state->getStageStates();
    auto* db = b.state->getStageStates();
    // Slot j, lanes 2g and 2g + 1: section g * third + j of cascades a and b;
    // b1 over b0, and the states divided by the b0 of the sections before
    // theirs (the quotients taken below, a slot at a time).
    alignas (64) double a1[third][8] {}, a2[third][8] {}, b1[third][8] {}, s1[third][8] {}, s2[third][8] {};
    alignas (64) double before[third][8], b0[third][8];
    double ga = 1.0, gb = 1.0;
    for (int j = 0; j < third; ++j)
        for (int l = 0; l < 8; ++l)
            before[j][l] = b0[j][l] = 1.0;
    for (int k = 0; k < bandStages; ++k)
    {
        const int j = k % third, l = 2 * (k / third);
        const Dsp::Stage* st[2] = { sa + k, sb + k };
        const Dsp::DirectFormII* ds[2] = { da + k, db + k };
        const double g[2] = { ga, gb };
        for (int c = 0; c < 2; ++c)
        {
            a1[j][l + c] = st[c]->a1;
            a2[j][l + c] = st[c]->a2;
            b1[j][l + c] = st[c]->b1;
            b0[j][l + c] = st[c]->b0;
            before[j][l + c] = g[c];
            s1[j][l + c] = ds[c]->s1;
            s2[j][l + c] = ds[c]->s2;
        }
        ga *= sa[k].b0;
        gb *= sb[k].b0;
    }
    double tiny[2] = { a.state->getTiny(), b.state->getTiny() };
    // With room past the block for the inputs the last full steps read ahead
    // (unused), and before it for the masked stores of the full steps.
    alignas (64) double lineStore[8 + 2 * (MultiBandDist::maxBlockSize + lag)];
    double* const line = lineStore + 8;
    loadBandLineWide (line, a.input(), single ? a.input() : b.input(), n, tiny, inputGain);
    std::fill (line + 2 * n, line + 2 * (n + lag), 0.0);
    if ((n & 1) != 0)
        tiny[0] = -tiny[0], tiny[1] = -tiny[1];

    __m512d ka1[third], ka2[third], kb1[third], r1[third], r2[third];
    for (int j = 0; j < third; ++j)
    {
        ka1[j] = _mm512_load_pd (a1[j]);
        ka2[j] = _mm512_load_pd (a2[j]);
        kb1[j] = _mm512_div_pd (_mm512_load_pd (b1[j]), _mm512_load_pd (b0[j]));
        r1[j] = _mm512_div_pd (_mm512_load_pd (s1[j]), _mm512_load_pd (before[j]));
        r2[j] = _mm512_div_pd (_mm512_load_pd (s2[j]), _mm512_load_pd (before[j]));
    }
    // One section slot: w = (v - a2 older) - a1 newer, v = w + (b1 newer + older).
    // (w is written last, so it may be the older state itself.)
    auto section = [] (__m512d& v, __m512d& w, const __m512d& k1, const __m512d& k2, const __m512d& kb,
                       const __m512d& newer, const __m512d& older) __attribute__ ((always_inline)) {
        const __m512d fresh = _mm512_fnmadd_pd (k1, newer, _mm512_fnmadd_pd (k2, older, v));
        v = _mm512_add_pd (fresh, _mm512_fmadd_pd (kb, newer, older));
        w = fresh;
    };
    auto gather = [&] (__m512d& v, int i) __attribute__ ((always_inline)) {
        v = _mm512_zextpd128_pd512 (_mm_load_pd (line + 2 * i));
        v = _mm512_insertf64x2 (v, _mm_load_pd (line + 2 * (i - lag)), 1);
        v = _mm512_insertf64x2 (v, _mm_load_pd (line + 2 * (i - 2 * lag)), 2);
    };
    // A step where only the thirds in `active` have a sample (each third's
    // two lanes all set or all clear): the others read zeros, keep their
    // states and leave their places unwritten. Two steps, the second with
    // the states' roles swapped, as in the full steps.
    auto partialOne = [&] (int at, __mmask8 active, __m512d (&newer)[third], __m512d (&older)[third])
                          __attribute__ ((always_inline)) {
        __m512d v = _mm512_setzero_pd();
        if ((active & 0x03) != 0)
            v = _mm512_insertf64x2 (v, _mm_load_pd (line + 2 * at), 0);
        if ((active & 0x0c) != 0)
            v = _mm512_insertf64x2 (v, _mm_load_pd (line + 2 * (at - lag)), 1);
        if ((active & 0x30) != 0)
            v = _mm512_insertf64x2 (v, _mm_load_pd (line + 2 * (at - 2 * lag)), 2);
#pragma GCC unroll 4
        for (int j = 0; j < third; ++j)
        {
            __m512d w;
            section (v, w, ka1[j], ka2[j], kb1[j], newer[j], older[j]);
            older[j] = _mm512_mask_blend_pd (active, older[j], w);
        }
        if ((active & 0x03) != 0)
            _mm_store_pd (line + 2 * at, _mm512_extractf64x2_pd (v, 0));
        if ((active & 0x0c) != 0)
            _mm_store_pd (line + 2 * (at - lag), _mm512_extractf64x2_pd (v, 1));
        if ((active & 0x30) != 0)
            _mm_store_pd (line + 2 * (at - 2 * lag), _mm512_extractf64x2_pd (v, 2));
    };
    auto partialPair = [&] (int i, __mmask8 active) __attribute__ ((always_inline)) {
        partialOne (i, active, r1, r2);
        partialOne (i + 1, active, r2, r1);
    };
    // Any step of a block shorter than two lags (too short for the phases below).
    auto partialStep = [&] (int i) __attribute__ ((always_inline)) {
        __mmask8 active = 0;
        __m512d v = _mm512_setzero_pd();
        const __m128d none = _mm_setzero_pd();
        bool live[3];
        int at[3];
        for (int g = 0; g < 3; ++g)
        {
            const int k = i - g * lag;
            live[g] = k >= 0 && k < n;
            at[g] = live[g] ? k : 0;
            if (live[g])
                active = (__mmask8) (active | (3u << (2 * g)));
        }
        if (active == 0)
            return;
        v = _mm512_insertf64x2 (v, live[0] ? _mm_load_pd (line + 2 * at[0]) : none, 0);
        v = _mm512_insertf64x2 (v, live[1] ? _mm_load_pd (line + 2 * at[1]) : none, 1);
        v = _mm512_insertf64x2 (v, live[2] ? _mm_load_pd (line + 2 * at[2]) : none, 2);
        for (int j = 0; j < third; ++j)
        {
            __m512d w;
            section (v, w, ka1[j], ka2[j], kb1[j], r1[j], r2[j]);
            r2[j] = _mm512_mask_blend_pd (active, r2[j], r1[j]);
            r1[j] = _mm512_mask_blend_pd (active, r1[j], w);
        }
        if (live[0])
            _mm_store_pd (line + 2 * at[0], _mm512_extractf64x2_pd (v, 0));
        if (live[1])
            _mm_store_pd (line + 2 * at[1], _mm512_extractf64x2_pd (v, 1));
        if (live[2])
            _mm_store_pd (line + 2 * at[2], _mm512_extractf64x2_pd (v, 2));
    };
    const int firstFull = 2 * lag;
    if (n < firstFull)
    {
        for (int i = 0; i < n + firstFull; ++i)
            partialStep (i);
    }
    else
    {
        // The first third alone, then the first two; at the end the last two,
        // then the last one alone: lag steps each, in pairs.
        for (int i = 0; i < lag; i += 2)
            partialPair (i, 0x03);
        for (int i = lag; i < firstFull; i += 2)
            partialPair (i, 0x0f);
        // Full steps: the vector of step i + lag is made as step i ends (its
        // first two thirds' results moved up a third, the input of i + lag
        // in the first), so that no step's inputs wait on a store; lag
        // vectors in flight, one per step of a round. Only the last third's
        // results go to the line as they come.
        __m512d ring[lag];
        for (int j = 0; j < lag; ++j)
            if (firstFull + j < n)
                gather (ring[j], firstFull + j);
        auto fullStep = [&] (__m512d& slot, int at, __m512d (&newer)[third], __m512d (&older)[third])
                            __attribute__ ((always_inline)) {
            __m512d v = slot;
#pragma GCC unroll 4
            for (int j = 0; j < third; ++j)
                section (v, older[j], ka1[j], ka2[j], kb1[j], newer[j], older[j]);
            // The last third's lanes straight to their place.
            _mm_store_pd (line + 2 * (at - 2 * lag), _mm512_extractf64x2_pd (v, 2));
            // Lanes 6 and 7 stay zero.
            const __m512d next = _mm512_maskz_broadcast_f64x2 (0xc0, _mm_load_pd (line + 2 * (at + lag)));
            slot = _mm512_castsi512_pd (_mm512_maskz_alignr_epi64 (0x3f, _mm512_castpd_si512 (v), _mm512_castpd_si512 (next), 6));
        };
        int i = firstFull;
        for (; i + lag <= n; i += lag)
        {
#pragma GCC unroll 8
            for (int j = 0; j < lag; j += 2)
            {
                fullStep (ring[j], i + j, r1, r2);
                fullStep (ring[j + 1], i + j + 1, r2, r1);
            }
        }
        const int tail = n - i;
#pragma GCC unroll 8
        for (int j = 0; j < lag; j += 2)
        {
            if (j < tail)
                fullStep (ring[j], i + j, r1, r2);
            if (j + 1 < tail)
                fullStep (ring[j + 1], i + j + 1, r2, r1);
        }
        // An odd count of full steps leaves the newer states in r2.
        if (((n - firstFull) & 1) != 0)
            for (int j = 0; j < third; ++j)
                std::swap (r1[j], r2[j]);
        // The vectors in flight back to the line, for the last steps: the
        // first third's result of step at, the second's of at - lag.
#pragma GCC unroll 8
        for (int j = 0; j < lag; ++j)
        {
            const int at = firstFull + j + (n - 1 - firstFull - j) / lag * lag;
            if (firstFull + j >= n)
                continue;
            _mm_store_pd (line + 2 * at, _mm512_extractf64x2_pd (ring[j], 1));
            _mm_store_pd (line + 2 * (at - lag), _mm512_extractf64x2_pd (ring[j], 2));
        }
        for (int i = n; i < n + lag; i += 2)
            partialPair (i, 0x3c);
        for (int i = n + lag; i < n + firstFull; i += 2)
            partialPair (i, 0x30);
    }
    if (clip != nullptr && ! single)
        clampAndSumBandLineWide (line, ga, gb, *clip, n);
    else
        storeBandLine (line, a.buffer, b.buffer, single, n, ga, gb);
    for (int j = 0; j < third; ++j)
    {
        _mm512_store_pd (s1[j], _mm512_mul_pd (r1[j], _mm512_load_pd (before[j])));
        _mm512_store_pd (s2[j], _mm512_mul_pd (r2[j], _mm512_load_pd (before[j])));
    }
    for (int k = 0; k < bandStages; ++k)
    {
        const int j = k % third, l = 2 * (k / third);
        da[k].s1 = s1[j][l];
        da[k].s2 = s2[j][l];
        if (! single)
        {
            db[k].s1 = s1[j][l + 1];
            db[k].s2 = s2[j][l + 1];
        }
    }
    a.state->setTiny (tiny[0]);
    if (! single)
        b.state->setTiny (tiny[1]);
}
#pragma GCC pop_options

__attribute__ ((target ("avx2,fma"))) void runBandHalvesFused (const BandLane& a, const BandLane& b, bool single,
                                                                int n, const ClipSum* clip, float inputGain,
                                                                bool thirds) noexcept
{
    if (hasBandPassNumerators (a) && hasBandPassNumerators (b))
    {
        if (thirds)
            runBandThirdsScaled (a, b, single, n, clip, inputGain);
        else if (mergesInFourths (a) && mergesInFourths (b))
            runBandHalvesScaled<true> (a, b, single, n, clip, inputGain);
        else
            runBandHalvesScaled<false> (a, b, single, n, clip, inputGain);
    }
    else
        runBandHalvesWith<true> (a, b, single, n, clip, inputGain);
}

/** Runs one-stage cascades (the clippers' smoothing low-passes) over their
    buffers in step, with AVX: Quads vectors of four lanes in one loop, so
    that the chains of dependent operations overlap. Each lane does the
    arithmetic of the cascade's own loop. Lanes from `used` on repeat lane 0
    and nothing of them is kept. */
/** One smoothing low-pass over one buffer, in place. */
struct SmoothingLane
{
    const Dsp::Cascade* cascade;
    QNSmoothedLowPass::ChannelState* state;
    float* buffer;
};

template <int Quads, bool Fused>
__attribute__ ((always_inline)) inline void runSmoothingLanesWith (const SmoothingLane* lane, int used, int n) noexcept
{
    constexpr int lanes = 4 * Quads;
    BandQuad a1[Quads], a2[Quads], b0[Quads], b1[Quads], b2[Quads], s1[Quads], s2[Quads], tiny[Quads];
    float* x[lanes];
    for (int l = 0; l < lanes; ++l)
    {
        const SmoothingLane& b = lane[l < used ? l : 0];
        const int q = l / 4, j = l % 4;
        const Dsp::Stage& st = b.cascade->getStages()[0];
        const auto& ds = b.state->getStageStates()[0];
        a1[q][j] = st.a1;
        a2[q][j] = st.a2;
        b0[q][j] = st.b0;
        b1[q][j] = st.b1;
        b2[q][j] = st.b2;
        s1[q][j] = ds.s1;
        s2[q][j] = ds.s2;
        tiny[q][j] = b.state->getTiny();
        x[l] = b.buffer;
    }
    for (int i = 0; i < n; ++i)
    {
        BandQuad y[Quads];
#pragma GCC unroll 4
        for (int q = 0; q < Quads; ++q)
        {
            BandQuad v { (double) x[4 * q][i], (double) x[4 * q + 1][i], (double) x[4 * q + 2][i], (double) x[4 * q + 3][i] };
            if constexpr (Fused)
            {
                v -= tiny[q];
                y[q] = v;
                fusedSection (y[q], a1[q], a2[q], b0[q], b1[q], b2[q], s1[q], s2[q]);
            }
            else
            {
                y[q] = v;
                Dsp::directFormSection<true> (y[q], tiny[q], a1[q], a2[q], b0[q], b1[q], b2[q], s1[q], s2[q]);
            }
            tiny[q] = -tiny[q];
        }
        // Unused lanes write lane 0's buffer first, then lane 0 its own value.
        for (int l = lanes - 1; l >= 0; --l)
            x[l][i] = (float) y[l / 4][l % 4];
    }
    for (int l = 0; l < used; ++l)
    {
        const int q = l / 4, j = l % 4;
        auto& ds = lane[l].state->getStageStates()[0];
        ds.s1 = s1[q][j];
        ds.s2 = s2[q][j];
        lane[l].state->setTiny (tiny[q][j]);
    }
}

template <int Quads>
__attribute__ ((target ("avx"))) void runSmoothingLanes (const SmoothingLane* lane, int used, int n) noexcept
{
    runSmoothingLanesWith<Quads, false> (lane, used, n);
}

/** The same lanes with each section as fusedSection (AVX2 and FMA). */
template <int Quads>
__attribute__ ((target ("avx2,fma"))) void runSmoothingLanesFused (const SmoothingLane* lane, int used, int n) noexcept
{
    runSmoothingLanesWith<Quads, true> (lane, used, n);
}

/** Runs the lanes in as few vectors of four as take them. */
template <bool Fused>
void runSmoothingQuads (const SmoothingLane* lane, int used, int n) noexcept
{
    using Run = void (*) (const SmoothingLane*, int, int) noexcept;
    static constexpr Run runs[] = { nullptr,
                                    Fused ? runSmoothingLanesFused<1> : runSmoothingLanes<1>,
                                    Fused ? runSmoothingLanesFused<2> : runSmoothingLanes<2>,
                                    Fused ? runSmoothingLanesFused<3> : runSmoothingLanes<3>,
                                    Fused ? runSmoothingLanesFused<4> : runSmoothingLanes<4> };
    const int quads = std::min ((used + 3) / 4, 4);
    if (quads > 0)
        runs[quads] (lane, used, n);
}

/** The hard-clipped bands' input gains, clamps, output gains and sum over
    one channel in one pass: band 0 is sum's own buffer. The operations of
    each sample, in their order, are those of the gains', the clippers' and
    the sum's own passes, so the output is the same bit for bit (a gain of 1,
    which those passes skip, changes no value). AVX without FMA: no product
    is fused into a sum. */
template <int Bands>
__attribute__ ((target ("avx"))) void clampAndSumBands (float* sum, const float* const* band, const float* inGain,
                                                        const float* limit, const float* outGain, int n) noexcept
{
    __m256 gi[Bands], hi[Bands], lo[Bands], go[Bands];
    for (int k = 0; k < Bands; ++k)
    {
        gi[k] = _mm256_set1_ps (inGain[k]);
        hi[k] = _mm256_set1_ps (limit[k]);
        lo[k] = _mm256_set1_ps (-limit[k]);
        go[k] = _mm256_set1_ps (outGain[k]);
    }
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        __m256 acc = _mm256_setzero_ps();
#pragma GCC unroll 8
        for (int k = 0; k < Bands; ++k)
        {
            const __m256 x = _mm256_mul_ps (_mm256_loadu_ps (band[k] + i), gi[k]);
            const __m256 v = _mm256_mul_ps (go[k], _mm256_max_ps (lo[k], _mm256_min_ps (hi[k], x)));
            acc = k == 0 ? v : _mm256_add_ps (acc, v);
        }
        _mm256_storeu_ps (sum + i, acc);
    }
    for (; i < n; ++i)
    {
        float acc = 0.0f;
        for (int k = 0; k < Bands; ++k)
        {
            const float v = outGain[k] * std::clamp (band[k][i] * inGain[k], -limit[k], limit[k]);
            acc = k == 0 ? v : acc + v;
        }
        sum[i] = acc;
    }
}

/** The channels times a settled gain, as that gain's own pass does. */
void applyInputGain (float* const* channels, int numChannels, float gain, int n) noexcept
{
    if (gain != 1.0f)
        for (int c = 0; c < numChannels; ++c)
            QNVectorOps::multiply (channels[c], gain, n);
}

/** The mono or the stereo process() of a block, by channel count. */
void runBandBlock (AmpProcessor& block, int n, float* const* channels, int numChannels)
{
    if (numChannels == 1)
        block.process (n, channels[0]);
    else
        block.process (n, channels);
}
} // namespace

MultiBandDist::~MultiBandDist()
{
    while (! bandFilters.empty())
        bandFilters.pop_back();
}

void MultiBandDist::useFusedBands (bool thirds) noexcept
{
    fusedBands = QNCpuFeatures::hasAvx2Fma();
    bandThirds = fusedBands && thirds && QNCpuFeatures::hasAvx512();
}

void MultiBandDist::addBandCompressor (QNAmpCompressorBasic* model, float lowHz, float highHz)
{
    if (model == nullptr)
        return;
    bandModels.push_back (model);
    curveClippers.push_back (dynamic_cast<CMModelARSmooth*> (model));
    limiters.push_back (dynamic_cast<CMHKModelARSmooth*> (model));
    hardClipsOnly = hardClipsOnly && typeid (*model) == typeid (CMHKModel);
    if (bandModels.size() > 1)
    {
        scratchLeft.emplace_back ((size_t) maxBlockSize, 0.0f);
        scratchRight.emplace_back ((size_t) maxBlockSize, 0.0f);
    }
    auto filter = std::make_unique<QNAmpFilter>();
    filter->createBPF (sampleRate, lowHz, highHz);
    addSubProcessor (filter.get());
    addSubProcessor (model);
    if (model->sampleRate != sampleRate)
        model->setSampleRate (sampleRate);
    bandPasses.push_back (dynamic_cast<QNAmpBPF*> (filter->getFilter()));
    bandFilters.push_back (std::move (filter));
}

float* MultiBandDist::bandBuffer (size_t band, int channel, float* const* channels) noexcept
{
    if (band == 0)
        return channels[channel];
    return (channel == 0 ? scratchLeft : scratchRight)[band - 1].data();
}

bool MultiBandDist::filterBandsSideBySide (int n, float* const* channels, int numChannels, const HardClips* clips,
                                           float inputGain, bool& summed) noexcept
{
    summed = false;
    const size_t bands = bandFilters.size();
    if ((int) bands * numChannels > maxBandLanes)
        return false;
    for (size_t k = 0; k < bands; ++k)
    {
        bandFilters[k]->applyPendingDesign();
        const auto* bpf = bandPasses[k];
        if (bpf == nullptr)
            return false;
        auto& design = bandPasses[k]->getBandDesign();
        if (design.getRemainingSamples() != 0 || design.getDesign().getCascade().getNumStages() != bandStages)
            return false;
    }
    BandLane lanes[maxBandLanes];
    int numLanes = 0;
    for (size_t k = 0; k < bands; ++k)
    {
        auto& design = bandPasses[k]->getBandDesign();
        for (int c = 0; c < numChannels; ++c)
            lanes[numLanes++] = { &design.getDesign().getCascade(), &design.getChannelState (c), bandBuffer (k, c, channels) };
    }
    // Fused, pairs of cascades split in halves side by side outrun four or
    // eight in a vector: half the chain of dependent operations per step.
    const bool inHalves = fusedBands || (QNCpuFeatures::hasAvx() && numLanes < 3);
    // A mono signal's first two bands then run as one pair, loaded before
    // either is written: the second reads the channel as it is, no copy.
    // Two hard-clipped bands of it go from that pair straight into the sum.
    const bool pairFromChannel = inHalves && numChannels == 1;
    summed = pairFromChannel && numLanes == 2 && clips != nullptr && clips->bands == 2;
    // The input gain rides into that pair's input; elsewhere it goes first.
    if (! summed)
        applyInputGain (channels, numChannels, inputGain, n);
    for (int lane = pairFromChannel ? 2 : numChannels; lane < numLanes; ++lane)
        QNVectorOps::copy (lanes[lane].buffer, channels[lane % numChannels], n);
    if (pairFromChannel)
        lanes[1].source = channels[0];
    const ClipSum clipSum = clips != nullptr ? ClipSum { clips->inGain, clips->limit, clips->outGain, channels[0] }
                                             : ClipSum {};
    int l = 0;
    if (QNCpuFeatures::hasAvx() && ! fusedBands)
        for (; numLanes - l >= 8; l += 8)
            runBandOctet (lanes + l, n);
    if (QNCpuFeatures::hasAvx() && ! fusedBands)
        for (; numLanes - l >= 3; l += 4)
        {
            const BandLane* quad[4] = { &lanes[l], &lanes[std::min (l + 1, numLanes - 1)],
                                        &lanes[std::min (l + 2, numLanes - 1)], &lanes[std::min (l + 3, numLanes - 1)] };
            runBandQuad (quad, std::min (4, numLanes - l), n);
        }
    for (; l < numLanes; l += 2)
    {
        const bool single = l + 1 == numLanes;
        const ClipSum* clip = summed && l == 0 ? &clipSum : nullptr;
        const float gain = summed && l == 0 ? inputGain : 1.0f;
        if (fusedBands)
            runBandHalvesFused (lanes[l], lanes[single ? l : l + 1], single, n, clip, gain, bandThirds);
        else if (QNCpuFeatures::hasAvx())
            runBandHalves (lanes[l], lanes[single ? l : l + 1], single, n, clip, gain);
        else
            runBandPair (lanes[l], lanes[single ? l : l + 1], single, n);
    }
    return true;
}

bool MultiBandDist::filterBands (int n, float* const* channels, int numChannels, const HardClips* clips,
                                float inputGain) noexcept
{
    bool summed = false;
    if (n <= 0 || filterBandsSideBySide (n, channels, numChannels, clips, inputGain, summed))
        return summed;
    applyInputGain (channels, numChannels, inputGain, n);
    for (size_t k = 1; k < bandFilters.size(); ++k)
        for (int c = 0; c < numChannels; ++c)
            QNVectorOps::copy (bandBuffer (k, c, channels), channels[c], n);
    for (size_t k = 0; k < bandFilters.size(); ++k)
    {
        float* buffer[2] = { bandBuffer (k, 0, channels), numChannels > 1 ? bandBuffer (k, 1, channels) : nullptr };
        runBandBlock (*bandFilters[k], n, buffer, numChannels);
    }
    return false;
}

void MultiBandDist::addBand (QNAmpGain& outputGain, float* const* sum, float* const* band, int numChannels, int n) noexcept
{
    outputGain.syncTarget();
    if (outputGain.isSmoothing())
    {
        runBandBlock (outputGain, n, band, numChannels);
        for (int c = 0; c < numChannels; ++c)
            QNVectorOps::add (sum[c], band[c], n);
        return;
    }
    const float g = outputGain.getAppliedTarget();
    for (int c = 0; c < numChannels; ++c)
    {
        if (g != 1.0f)
            for (int i = 0; i < n; ++i)
                sum[c][i] += g * band[c][i];
        else
            QNVectorOps::add (sum[c], band[c], n);
    }
}

bool MultiBandDist::settledHardClips (HardClips& clips) noexcept
{
    const int bands = (int) bandModels.size();
    if (! hardClipsOnly || bands > mostHardClippedBands || ! QNCpuFeatures::hasAvx())
        return false;
    clips.bands = bands;
    for (int k = 0; k < bands; ++k)
    {
        auto* model = bandModels[(size_t) k];
        QNRampedValue* ramps[] = { &model->inputGain, &model->threshold, &model->outputGain };
        for (auto* ramp : ramps)
        {
            ramp->syncTarget();
            if (ramp->isSmoothing())
                return false;
        }
        clips.inGain[k] = model->inputGain.getAppliedTarget();
        clips.limit[k] = model->threshold.getAppliedTarget();
        clips.outGain[k] = model->outputGain.getAppliedTarget();
    }
    return true;
}

void MultiBandDist::clipAndSumInOnePass (const HardClips& clips, int n, float* const* channels, int numChannels) noexcept
{
    const float *inGain = clips.inGain, *limit = clips.limit, *outGain = clips.outGain;
    for (int c = 0; c < numChannels; ++c)
    {
        const float* band[mostHardClippedBands];
        for (int k = 0; k < clips.bands; ++k)
            band[k] = bandBuffer ((size_t) k, c, channels);
        switch (clips.bands)
        {
            case 1: clampAndSumBands<1> (channels[c], band, inGain, limit, outGain, n); break;
            case 2: clampAndSumBands<2> (channels[c], band, inGain, limit, outGain, n); break;
            case 3: clampAndSumBands<3> (channels[c], band, inGain, limit, outGain, n); break;
            default: clampAndSumBands<4> (channels[c], band, inGain, limit, outGain, n); break;
        }
    }
}

bool MultiBandDist::smoothBandsSideBySide (int n, float* const* channels, int numChannels) noexcept
{
    if (! QNCpuFeatures::hasAvx())
        return false;
    SmoothingLane lanes[maxBandLanes];
    int numLanes = 0;
    for (size_t k = 0; k < bandModels.size(); ++k)
    {
        QNAmpFilter* lowPass = bandModels[k]->smoothingLowPass();
        if (lowPass == nullptr)
            continue;
        lowPass->applyPendingDesign();
        auto* lpf = lowPass->getLowPass();
        if (lpf == nullptr || numLanes + numChannels > maxBandLanes)
            return false;
        auto& design = lpf->getLowPassDesign();
        if (design.getRemainingSamples() != 0 || design.getDesign().getCascade().getNumStages() != 1)
            return false;
        for (int c = 0; c < numChannels; ++c)
            lanes[numLanes++] = { &design.getDesign().getCascade(), &design.getChannelState (c), bandBuffer (k, c, channels) };
    }
    if (fusedBands)
        runSmoothingQuads<true> (lanes, numLanes, n);
    else
        runSmoothingQuads<false> (lanes, numLanes, n);
    return true;
}

void MultiBandDist::processBands (int n, float* const* channels, int numChannels, float inputGain)
{
    const size_t bands = bandModels.size();
    if (n <= 0)
        return;
    n = std::min (n, maxBlockSize);
    if (bands <= 1)
        applyInputGain (channels, numChannels, inputGain, n);
    if (bands == 0)
        return;
    HardClips clips;
    const bool hardClipsInOnePass = settledHardClips (clips);

    // Every band filters its own copy of the input, so all filters may run
    // before the first clipper.
    if (bands > 1 && filterBands (n, channels, numChannels, hardClipsInOnePass ? &clips : nullptr, inputGain))
        return;

    if (hardClipsInOnePass)
    {
        clipAndSumInOnePass (clips, n, channels, numChannels);
        return;
    }

    // The clippers first, then their smoothing low-passes side by side (or
    // each after the other while one glides), then the output gains and the
    // sum in band order: each band's operations as in the clipper alone.
    const auto curvePairAt = [&] (size_t j) {
        return numChannels == 1 && j + 1 < bands && curveClippers[j] != nullptr && curveClippers[j + 1] != nullptr
               && bandModels[j]->smoothingLowPass() != nullptr && bandModels[j + 1]->smoothingLowPass() != nullptr;
    };
    bool smoothed = false;
    for (size_t k = 0; k < bands; ++k)
    {
        float* buffer[2] = { bandBuffer (k, 0, channels), numChannels > 1 ? bandBuffer (k, 1, channels) : nullptr };
        auto* model = bandModels[k];
        runBandBlock (model->inputGain, n, buffer, numChannels);
        // Two smoothed curve clippers of a mono signal: their envelopes in one
        // vector, and a smoothed limiter just before them in the same loop.
        auto* limiter = limiters[k] != nullptr && model->smoothingLowPass() != nullptr && curvePairAt (k + 1) ? limiters[k] : nullptr;
        if (limiter != nullptr || curvePairAt (k))
        {
            const size_t j = limiter != nullptr ? k + 1 : k;
            float* first = bandBuffer (j, 0, channels);
            float* second = bandBuffer (j + 1, 0, channels);
            if (limiter != nullptr)
                bandModels[j]->inputGain.process (n, first);
            bandModels[j + 1]->inputGain.process (n, second);
            CMModelARSmooth::processUnsmoothedPair (*curveClippers[j], *curveClippers[j + 1], n, first, second, limiter, buffer[0]);
            k = j + 1;
        }
        // A single smoothed curve clipper: its low-pass in the clipper's own
        // loop (the side-by-side low-passes' arithmetic where they do not fuse).
        else if (bands == 1 && ! fusedBands && curveClippers[k] != nullptr
                 && curveClippers[k]->processSmoothed (n, buffer, numChannels))
            smoothed = true;
        else if (model->smoothingLowPass() != nullptr)
            model->processUnsmoothed (n, buffer, numChannels);
        else
            runBandBlock (*model, n, buffer, numChannels);
    }
    if (! smoothed && ! smoothBandsSideBySide (n, channels, numChannels))
        for (size_t k = 0; k < bands; ++k)
            if (auto* lowPass = bandModels[k]->smoothingLowPass())
            {
                float* buffer[2] = { bandBuffer (k, 0, channels), numChannels > 1 ? bandBuffer (k, 1, channels) : nullptr };
                runBandBlock (*lowPass, n, buffer, numChannels);
            }
    for (size_t k = 0; k < bands; ++k)
    {
        float* buffer[2] = { bandBuffer (k, 0, channels), numChannels > 1 ? bandBuffer (k, 1, channels) : nullptr };
        auto* model = bandModels[k];
        if (k == 0)
            runBandBlock (model->outputGain, n, buffer, numChannels);
        else
            addBand (model->outputGain, channels, buffer, numChannels, n);
    }
}

void MultiBandDist::process (int n, float* x)
{
    processBands (n, &x, 1);
}

bool MultiBandDist::processAfterGain (QNAmpGain& gain, int n, float* x)
{
    if (n > maxBlockSize)
        return false;
    gain.syncTarget();
    if (gain.isSmoothing())
        return false;
    processBands (n, &x, 1, gain.getAppliedTarget());
    return true;
}

void MultiBandDist::process (int n, float* const* channels)
{
    processBands (n, channels, 2);
}
