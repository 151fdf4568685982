#include "CMModelARSmooth.h"
#include "CMHKModelARSmooth.h"
#include "PeakEnvelopePair.h"
#include "QNFastMath.h"
#include "QNCpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

CMModelARSmooth::CMModelARSmooth (float t, float attackMs, float releaseMs, float lowPassHz, bool, float)
    : ARSmoothed (attackMs, releaseMs, true, t)
{
    buildLowPass (lowPassHz);
}

void CMModelARSmooth::processChannels (int n, float* const* x, int numChannels, float clip) noexcept
{
    // Two passes per chunk: the envelope followers (a chain from sample to
    // sample, both channels in one vector, without branches) run first, then
    // the gains, which do not depend on each other, are computed so that
    // their logarithms and table reads overlap.
    const PeakEnvelopePair follower (detector.attackCoefficient(), detector.releaseCoefficient());
    const double floorLevel = (double) minValue_;
    constexpr int chunk = 64;
    double level[2][chunk];
    float* const right = x[numChannels > 1 ? 1 : 0];
    for (int start = 0; start < n; start += chunk)
    {
        const int count = std::min (chunk, n - start);
        float* const y[2] = { x[0] + start, right + start };
        const auto env = follower.follow (PeakEnvelopePair::Pair { envelope[0], envelope[1] }, y[0], y[1], level[0], level[1], count);
        envelope[0] = env[0];
        if (numChannels > 1)
            envelope[1] = env[1];
        applyChunkGains (count, y, level, numChannels, clip, floorLevel);
    }
}

void CMModelARSmooth::applyChunkGains (int count, float* const* y, const double (*level)[64], int numChannels, float clip,
                                       double floorLevel) const noexcept
{
    // A stereo signal whose channels are the same samples (a mono source in both) with the same
    // levels gets the same gains: the left channel's result, copied, is the right one's bit for bit.
    if (numChannels > 1 && y[0] != y[1] && std::memcmp (level[0], level[1], sizeof (double) * (size_t) count) == 0
        && std::memcmp (y[0], y[1], sizeof (float) * (size_t) count) == 0)
    {
        applyGains (count, y[0], level[0], clip, floorLevel);
        std::memcpy (y[1], y[0], sizeof (float) * (size_t) count);
        return;
    }
    for (int c = 0; c < numChannels; ++c)
        applyGains (count, y[c], level[c], clip, floorLevel);
}

void CMModelARSmooth::applyGains (int count, float* y, const double* level, float clip, double floorLevel) const noexcept
{
    bool quiet = true;
    for (int i = 0; i < count; ++i)
        quiet = quiet && level[i] <= floorLevel;
    if (quiet)
        return; // every sample at or below the floor is left alone
    int i = 0;
    if (current != nullptr && current->values.size() >= 2)
        i = applyGains4 (count, y, level, clip, floorLevel);
    for (; i < count; ++i)
    {
        const double s = (double) y[i], v = level[i];
        if (v >= 1.0)
            y[i] = (float) ((double) clip / v * s);
        else if (v > floorLevel)
        {
            double db = QNFastMath::decibels (v);
            if (db < -100.0)
                db = -100.0;
            y[i] = (float) (s * currentGain (db));
        }
    }
}

namespace
{
typedef double GainDouble4 __attribute__ ((vector_size (32)));

/** The lanes of a group of four or eight at or above full scale (lane k in
    bit k), and for those out = clip / level * sample in double, rounded to
    float, as the sample-by-sample form; out is left alone where no lane is. */
__attribute__ ((target ("avx2"))) inline int fullScaleLanes8 (const double* level, const float* y, double clip,
                                                              float* out) noexcept
{
    __m256d v[2];
    int bits = 0;
    for (int h = 0; h < 2; ++h)
    {
        v[h] = _mm256_loadu_pd (level + 4 * h);
        bits |= _mm256_movemask_pd (_mm256_cmp_pd (v[h], _mm256_set1_pd (1.0), _CMP_GE_OQ)) << (4 * h);
    }
    if (bits != 0)
        for (int h = 0; h < 2; ++h)
            _mm_storeu_ps (out + 4 * h, _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_div_pd (_mm256_set1_pd (clip), v[h]),
                                                                        _mm256_cvtps_pd (_mm_loadu_ps (y + 4 * h)))));
    return bits;
}

__attribute__ ((always_inline)) inline int fullScaleLanes4 (const double* level, const float* y, double clip,
                                                           float* out) noexcept
{
    __m128d v[2];
    int bits = 0;
    for (int h = 0; h < 2; ++h)
    {
        v[h] = _mm_loadu_pd (level + 2 * h);
        bits |= _mm_movemask_pd (_mm_cmpge_pd (v[h], _mm_set1_pd (1.0))) << (2 * h);
    }
    if (bits != 0)
    {
        const __m128 s = _mm_loadu_ps (y);
        const __m128d low = _mm_cvtps_pd (s), high = _mm_cvtps_pd (_mm_movehl_ps (s, s));
        const __m128d c = _mm_set1_pd (clip);
        _mm_storeu_ps (out, _mm_movelh_ps (_mm_cvtpd_ps (_mm_mul_pd (_mm_div_pd (c, v[0]), low)),
                                           _mm_cvtpd_ps (_mm_mul_pd (_mm_div_pd (c, v[1]), high))));
    }
    return bits;
}

/** The gains of whole groups of W samples (W = 4 or 8), W lanes per vector.
    Every lane does the float operations of the four-lane form in the same
    order (no fused multiply-adds), so the width changes no bit. Lanes at or
    above full scale take clip / level * sample in double, as the
    sample-by-sample form; a group entirely there skips the table. */
template <class F, class I, class D>
__attribute__ ((always_inline)) inline int gainsOfGroups (int count, float* y, const double* level, float clip,
                                                         double floorLevel, const QNLookupTable& table) noexcept
{
    constexpr int W = (int) (sizeof (F) / sizeof (float));
    const int size = (int) table.values.size();
    const double* values = table.values.data();
    const F firstX = (F {} + ((float) table.firstX)), inverseStep = (F {} + ((float) table.inverseStep));
    const F lastIndex = (F {} + ((float) (size - 1))), lastValue = (F {} + ((float) values[size - 1]));
    const F one = (F {} + (1.0f)), floorN = (F {} + ((float) floorLevel)), lowest = (F {} + (-100.0f));
    const F minusOne = (F {} + (-1.0f)), zero = (F {} + (0.0f));
#define ORVO_GAIN_SELECT(mask, a, b) ((F) ((((I) (a)) & (mask)) | (((I) (b)) & ~(mask))))
    int i = 0;
    for (; i + W <= count; i += W)
    {
        F out {};
        int loudBits;
        if constexpr (W == 8)
            loudBits = fullScaleLanes8 (level + i, y + i, (double) clip, (float*) &out);
        else
            loudBits = fullScaleLanes4 (level + i, y + i, (double) clip, (float*) &out);
        if (loudBits == (1 << W) - 1)
        {
            std::memcpy (y + i, &out, sizeof out);
            continue;
        }
        D levels;
        std::memcpy (&levels, level + i, sizeof levels);
        const F v = __builtin_convertvector (levels, F);
        F s;
        std::memcpy (&s, y + i, sizeof s);
        // log2 as QNFastMath::log2Accurate
        const I vb = (I) v;
        const I e = ((vb >> 23) & 0xff) - 127;
        F m = (F) ((vb & 0x007fffff) | 0x3f800000);
        const I above = m > (F {} + (1.41421356f));
        m = ORVO_GAIN_SELECT (above, m * (F {} + (0.5f)), m);
        const F exponent = __builtin_convertvector (e - above, F);
        const F t = (m - one) / (m + one), t2 = t * t;
        const F series = t * (2.0f + t2 * (2.0f / 3.0f + t2 * (2.0f / 5.0f + t2 * (2.0f / 7.0f + t2 * (2.0f / 9.0f)))));
        F db = 6.02059991f * (exponent + series * 1.44269504f);
        db = ORVO_GAIN_SELECT (db < lowest, lowest, db);
        const F position = (db - firstX) * inverseStep;
        F held = ORVO_GAIN_SELECT (position < minusOne, minusOne, position);
        held = ORVO_GAIN_SELECT (held > lastIndex, lastIndex, held);
        F whole = __builtin_convertvector (__builtin_convertvector (held, I), F);
        whole = ORVO_GAIN_SELECT (whole > held, whole - one, whole);
        whole = ORVO_GAIN_SELECT (whole < zero, zero, whole);
        whole = ORVO_GAIN_SELECT (whole > lastIndex - one, lastIndex - one, whole);
        const I index = __builtin_convertvector (whole, I);
        const F fraction = position - whole;
        F low, high;
        for (int k = 0; k < W; ++k)
        {
            low[k] = (float) values[index[k]];
            high[k] = (float) values[index[k] + 1];
        }
        F gain = low + fraction * (high - low);
        gain = ORVO_GAIN_SELECT (position >= lastIndex, lastValue, gain);
        const F quiet = ORVO_GAIN_SELECT (v > floorN, s * gain, s);
        if (loudBits == 0)
            out = quiet;
        else
            for (int k = 0; k < W; ++k)
                if ((loudBits >> k & 1) == 0)
                    out[k] = quiet[k];
        std::memcpy (y + i, &out, sizeof out);
    }
    return i;
#undef ORVO_GAIN_SELECT
}

/** Entries a and a + 1, then b and b + 1, of a table as floats. */
__attribute__ ((target ("avx2"))) inline __m128 entryPairs (const double* values, int a, int b) noexcept
{
    return _mm256_cvtpd_ps (_mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (values + a)),
                                                  _mm_loadu_pd (values + b), 1));
}

/** gainsOfGroups over eight lanes: the same float operations in the same order (so the same bits),
    every value kept in registers, and each lane's two neighbouring table entries taken in one load. */
__attribute__ ((target ("avx2"))) int gainsOfGroups8 (int count, float* y, const double* level, float clip,
                                                      double floorLevel, const QNLookupTable& table) noexcept
{
    const int size = (int) table.values.size();
    const double* values = table.values.data();
    const __m256 firstX = _mm256_set1_ps ((float) table.firstX), inverseStep = _mm256_set1_ps ((float) table.inverseStep);
    const __m256 lastIndex = _mm256_set1_ps ((float) (size - 1)), lastValue = _mm256_set1_ps ((float) values[size - 1]);
    const __m256 one = _mm256_set1_ps (1.0f), floorN = _mm256_set1_ps ((float) floorLevel);
    const __m256 lowest = _mm256_set1_ps (-100.0f), minusOne = _mm256_set1_ps (-1.0f), zero = _mm256_setzero_ps();
    const __m256 lastStart = _mm256_sub_ps (lastIndex, one);
    const __m256i mantissa = _mm256_set1_epi32 (0x007fffff), unitExponent = _mm256_set1_epi32 (0x3f800000);
    const __m256i exponentBits = _mm256_set1_epi32 (0xff), bias = _mm256_set1_epi32 (127);
    alignas (32) std::int32_t index[8];
    alignas (32) float loudOut[8];
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        // Lanes at or above full scale need no table; a group entirely there skips it.
        const int loudBits = fullScaleLanes8 (level + i, y + i, (double) clip, loudOut);
        if (loudBits == 0xff)
        {
            _mm256_storeu_ps (y + i, _mm256_load_ps (loudOut));
            continue;
        }
        const __m256d levelsA = _mm256_loadu_pd (level + i), levelsB = _mm256_loadu_pd (level + i + 4);
        const __m256 v = _mm256_set_m128 (_mm256_cvtpd_ps (levelsB), _mm256_cvtpd_ps (levelsA));
        const __m256 s = _mm256_loadu_ps (y + i);
        // log2 as QNFastMath::log2Accurate
        const __m256i vb = _mm256_castps_si256 (v);
        const __m256i e = _mm256_sub_epi32 (_mm256_and_si256 (_mm256_srai_epi32 (vb, 23), exponentBits), bias);
        __m256 m = _mm256_castsi256_ps (_mm256_or_si256 (_mm256_and_si256 (vb, mantissa), unitExponent));
        const __m256 above = _mm256_cmp_ps (m, _mm256_set1_ps (1.41421356f), _CMP_GT_OQ);
        m = _mm256_blendv_ps (m, _mm256_mul_ps (m, _mm256_set1_ps (0.5f)), above);
        const __m256 exponent = _mm256_cvtepi32_ps (_mm256_sub_epi32 (e, _mm256_castps_si256 (above)));
        const __m256 t = _mm256_div_ps (_mm256_sub_ps (m, one), _mm256_add_ps (m, one)), t2 = _mm256_mul_ps (t, t);
        __m256 series = _mm256_add_ps (_mm256_set1_ps (2.0f / 7.0f), _mm256_mul_ps (t2, _mm256_set1_ps (2.0f / 9.0f)));
        series = _mm256_add_ps (_mm256_set1_ps (2.0f / 5.0f), _mm256_mul_ps (t2, series));
        series = _mm256_add_ps (_mm256_set1_ps (2.0f / 3.0f), _mm256_mul_ps (t2, series));
        series = _mm256_mul_ps (t, _mm256_add_ps (_mm256_set1_ps (2.0f), _mm256_mul_ps (t2, series)));
        __m256 db = _mm256_mul_ps (_mm256_set1_ps (6.02059991f), _mm256_add_ps (exponent, _mm256_mul_ps (series, _mm256_set1_ps (1.44269504f))));
        db = _mm256_blendv_ps (db, lowest, _mm256_cmp_ps (db, lowest, _CMP_LT_OS));
        const __m256 position = _mm256_mul_ps (_mm256_sub_ps (db, firstX), inverseStep);
        __m256 held = _mm256_blendv_ps (position, minusOne, _mm256_cmp_ps (position, minusOne, _CMP_LT_OS));
        held = _mm256_blendv_ps (held, lastIndex, _mm256_cmp_ps (held, lastIndex, _CMP_GT_OS));
        __m256 whole = _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (held));
        whole = _mm256_blendv_ps (whole, _mm256_sub_ps (whole, one), _mm256_cmp_ps (whole, held, _CMP_GT_OS));
        whole = _mm256_blendv_ps (whole, zero, _mm256_cmp_ps (whole, zero, _CMP_LT_OS));
        whole = _mm256_blendv_ps (whole, lastStart, _mm256_cmp_ps (whole, lastStart, _CMP_GT_OS));
        _mm256_store_si256 (reinterpret_cast<__m256i*> (index), _mm256_cvttps_epi32 (whole));
        const __m256 fraction = _mm256_sub_ps (position, whole);
        // Lanes k and k + 1: (low, high) of each in one conversion; then sorted into lows and highs.
        const __m128 p0 = entryPairs (values, index[0], index[1]), p1 = entryPairs (values, index[2], index[3]);
        const __m128 p2 = entryPairs (values, index[4], index[5]), p3 = entryPairs (values, index[6], index[7]);
        const __m256 low = _mm256_set_m128 (_mm_shuffle_ps (p2, p3, _MM_SHUFFLE (2, 0, 2, 0)),
                                            _mm_shuffle_ps (p0, p1, _MM_SHUFFLE (2, 0, 2, 0)));
        const __m256 high = _mm256_set_m128 (_mm_shuffle_ps (p2, p3, _MM_SHUFFLE (3, 1, 3, 1)),
                                             _mm_shuffle_ps (p0, p1, _MM_SHUFFLE (3, 1, 3, 1)));
        __m256 gain = _mm256_add_ps (low, _mm256_mul_ps (fraction, _mm256_sub_ps (high, low)));
        gain = _mm256_blendv_ps (gain, lastValue, _mm256_cmp_ps (position, lastIndex, _CMP_GE_OS));
        const __m256 out = _mm256_blendv_ps (s, _mm256_mul_ps (s, gain), _mm256_cmp_ps (v, floorN, _CMP_GT_OS));
        _mm256_storeu_ps (y + i, out);
        if (loudBits != 0)
            for (int k = 0; k < 8; ++k)
                if ((loudBits >> k & 1) != 0)
                    y[i + k] = loudOut[k];
    }
    return i;
}
} // namespace

int CMModelARSmooth::applyGains4 (int count, float* y, const double* level, float clip, double floorLevel) const noexcept
{
    // The level's logarithm, the position in the table and the interpolation
    // between its entries, in float, a vector of samples at a time. Float
    // keeps the gain within about 1e-6 of the double form, far below what
    // can be heard; lanes outside the table's range take the same branches
    // as the sample-by-sample form.
    using namespace QNFastMath;
    int done = 0;
    if (QNCpuFeatures::hasAvx2())
        done = gainsOfGroups8 (count, y, level, clip, floorLevel, *current);
    return done + gainsOfGroups<Float4, Int4, GainDouble4> (count - done, y + done, level + done, clip, floorLevel, *current);
}

void CMModelARSmooth::processUnsmoothed (int n, float* const* channels, int numChannels)
{
    takePendingTable();
    if (n > 0)
        processChannels (n, channels, numChannels, getClipLevel());
}

bool CMModelARSmooth::processSmoothed (int n, float* const* x, int numChannels) noexcept
{
    if (! lowPassOn || (numChannels == 2 && x[0] == x[1]))
        return false;
    lowPass.applyPendingDesign();
    QNAmpLPF* lpf = lowPass.getLowPass();
    if (lpf == nullptr || ! lpf->isOneSettledSection())
        return false;
    takePendingTable();
    if (n > 0)
    {
        if (numChannels == 1)
            runSmoothed<1> (n, x, *lpf);
        else
            runSmoothed<2> (n, x, *lpf);
    }
    return true;
}

template <int Channels>
void CMModelARSmooth::runSmoothed (int n, float* const* x, QNAmpLPF& lpf) noexcept
{
    QNAmpLPF::SectionSteps<Channels> section (lpf);
    float* behind[2] = {}; // the chunk before, its gains applied, not yet low-passed
    int behindCount = 0;
    const auto smooth = [&] (int i) { section.step (behind, i); };

    typedef PeakEnvelopePair::Pair Pair;
    const PeakEnvelopePair follower (detector.attackCoefficient(), detector.releaseCoefficient());
    const float clip = getClipLevel();
    const double floorLevel = (double) minValue_;
    constexpr int chunk = 64;
    double level[2][chunk];
    float* const right = x[Channels - 1];
    for (int start = 0; start < n; start += chunk)
    {
        const int count = std::min (chunk, n - start);
        float* const y[2] = { x[0] + start, right + start };
        // The envelopes of this chunk with the low-pass of the one before beside them.
        const int overlap = std::min (count, behindCount);
        Pair e = follower.follow (Pair { envelope[0], envelope[1] }, y[0], y[1], level[0], level[1], overlap, smooth);
        e = follower.follow (e, y[0] + overlap, y[1] + overlap, level[0] + overlap, level[1] + overlap, count - overlap);
        envelope[0] = e[0];
        if (Channels > 1)
            envelope[1] = e[1];
        for (int i = overlap; i < behindCount; ++i)
            smooth (i);
        applyChunkGains (count, y, level, Channels, clip, floorLevel);
        behind[0] = y[0];
        behind[1] = y[1];
        behindCount = count;
    }
    for (int i = 0; i < behindCount; ++i)
        smooth (i);
    section.keep();
}

template <class Beside>
void CMModelARSmooth::runPair (CMModelARSmooth& first, CMModelARSmooth& second, int n, float* firstSamples,
                               float* secondSamples, Beside&& beside) noexcept
{
    // As processChannels() with the two bands in the lanes of the two channels.
    typedef PeakEnvelopePair::Pair Pair;
    const PeakEnvelopePair follower (Pair { first.detector.attackCoefficient(), second.detector.attackCoefficient() },
                                     Pair { first.detector.releaseCoefficient(), second.detector.releaseCoefficient() });
    const float firstClip = first.getClipLevel(), secondClip = second.getClipLevel();
    constexpr int chunk = 64;
    double level[2][chunk];
    for (int start = 0; start < n; start += chunk)
    {
        const int count = std::min (chunk, n - start);
        float* const x = firstSamples + start;
        float* const y = secondSamples + start;
        const auto env = follower.follow (Pair { first.envelope[0], second.envelope[0] }, x, y, level[0], level[1], count,
                                          [&beside, start] (int i) { beside (start + i); });
        first.envelope[0] = env[0];
        second.envelope[0] = env[1];
        first.applyGains (count, x, level[0], firstClip, (double) first.minValue_);
        second.applyGains (count, y, level[1], secondClip, (double) second.minValue_);
    }
}

void CMModelARSmooth::processUnsmoothedPair (CMModelARSmooth& first, CMModelARSmooth& second, int n, float* firstSamples,
                                              float* secondSamples, CMHKModelARSmooth* limiter,
                                              float* limitedSamples) noexcept
{
    first.takePendingTable();
    second.takePendingTable();
    if (n <= 0)
        return;
    if (limiter == nullptr)
    {
        runPair (first, second, n, firstSamples, secondSamples, [] (int) {});
        return;
    }
    // The limiter's envelope is a chain from sample to sample as the pair's:
    // stepped in the same loop, the two chains overlap.
    CMHKModelARSmooth::Stepper limit (*limiter, 1);
    runPair (first, second, n, firstSamples, secondSamples,
             [&limit, limitedSamples] (int i) { limit.step (limitedSamples[i], limitedSamples[i]); });
    limit.finish();
}

void CMModelARSmooth::process (int n, float* samples)
{
    takePendingTable();
    if (n > 0)
        processChannels (n, &samples, 1, getClipLevel());
    if (lowPassOn)
        lowPass.process (n, samples);
}

void CMModelARSmooth::process (int n, float* const* channels)
{
    takePendingTable();
    if (n > 0)
        processChannels (n, channels, 2, getClipLevel());
    if (lowPassOn)
        lowPass.process (n, channels);
}
