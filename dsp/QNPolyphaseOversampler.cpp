#include "QNPolyphaseOversampler.h"
#include "QNCpuFeatures.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <immintrin.h>

namespace
{
/** The four lanes: direct left, delayed left, direct right, delayed right. */
typedef float PolyLanes __attribute__ ((vector_size (16)));

PolyLanes loadLanes (const float* p) noexcept
{
    PolyLanes v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

void storeLanes (float* p, PolyLanes v) noexcept
{
    __builtin_memcpy (p, &v, sizeof v);
}

/** The sections' coefficients and states; a mono call runs its right-hand
    lanes from silence (their stored states are kept, see storeStates). */
void loadSections (const QNPolyphaseOversampler::Paths& p, PolyLanes* a, PolyLanes* v, int sections, bool stereo) noexcept
{
    for (int j = 0; j < sections; ++j)
    {
        a[j] = loadLanes (p.alpha[j]);
        float lanes[4] = { p.state[j][0], p.state[j][1], stereo ? p.state[j][2] : 0.0f, stereo ? p.state[j][3] : 0.0f };
        v[j] = loadLanes (lanes);
    }
}

/** States inside +-1e-8 become 0 (what JUCE does after every call); a mono
    call keeps the right-hand lanes as they were. */
void storeStates (QNPolyphaseOversampler::Paths& p, const PolyLanes* v, int sections, bool stereo) noexcept
{
    for (int j = 0; j < sections; ++j)
    {
        float lanes[4];
        storeLanes (lanes, v[j]);
        for (int k = 0; k < (stereo ? 4 : 2); ++k)
            p.state[j][k] = (lanes[k] < -1.0e-8f || lanes[k] > 1.0e-8f) ? lanes[k] : 0.0f;
    }
}

/** Runs x through the first-order all-pass sections: returns the lanes after
    E sections and leaves x as it is after all D. */
template <int D, int E>
__attribute__ ((always_inline)) inline PolyLanes runSections (const PolyLanes* a, PolyLanes* v, PolyLanes& x) noexcept
{
#pragma GCC unroll 16
    for (int j = 0; j < E; ++j)
    {
        const PolyLanes y = a[j] * x + v[j];
        v[j] = x - a[j] * y;
        x = y;
    }
    const PolyLanes delayed = x;
#pragma GCC unroll 16
    for (int j = E; j < D; ++j)
    {
        const PolyLanes y = a[j] * x + v[j];
        v[j] = x - a[j] * y;
        x = y;
    }
    return delayed;
}

/** D sections on the direct path, E (D or D - 1) on the delayed one: the
    delayed lanes' output is taken after E sections, the direct lanes' after D. */
template <int D, int E>
void upPass (QNPolyphaseOversampler::Paths& p, const float* l, const float* r, float* outL, float* outR, int n,
             bool stereo) noexcept
{
    PolyLanes a[D], v[D];
    loadSections (p, a, v, D, stereo);
    for (int i = 0; i < n; ++i)
    {
        const float right = stereo ? r[i] : 0.0f;
        PolyLanes x { l[i], l[i], right, right };
        const PolyLanes delayed = runSections<D, E> (a, v, x);
        outL[2 * i] = x[0];
        outL[2 * i + 1] = delayed[1];
        if (stereo)
        {
            outR[2 * i] = x[2];
            outR[2 * i + 1] = delayed[3];
        }
    }
    storeStates (p, v, D, stereo);
}

template <int D, int E>
void downPass (QNPolyphaseOversampler::Paths& p, float* delay, const float* inL, const float* inR, float* outL,
               float* outR, int n, bool stereo) noexcept
{
    PolyLanes a[D], v[D];
    loadSections (p, a, v, D, stereo);
    float delayL = delay[0], delayR = delay[1];
    for (int i = 0; i < n; ++i)
    {
        PolyLanes x { inL[2 * i], inL[2 * i + 1], stereo ? inR[2 * i] : 0.0f, stereo ? inR[2 * i + 1] : 0.0f };
        const PolyLanes delayed = runSections<D, E> (a, v, x);
        outL[i] = (delayL + x[0]) * 0.5f;
        delayL = delayed[1];
        if (stereo)
        {
            outR[i] = (delayR + x[2]) * 0.5f;
            delayR = delayed[3];
        }
    }
    delay[0] = delayL;
    if (stereo)
        delay[1] = delayR;
    storeStates (p, v, D, stereo);
}

/** Two stages of one or two channels going up in one loop: the first stage's step
    on sample i beside the second stage's two steps on the first stage's outputs for
    sample i - 1, so that the two stages' recursions overlap. Each stage does the
    arithmetic of its own upPass, so the samples are the same; the first stage's
    outputs are not kept in its buffer. */
template <int D1, int E1, int D2, int E2, bool Stereo>
__attribute__ ((always_inline)) inline void upPassTwoStages (QNPolyphaseOversampler::Paths& p1, QNPolyphaseOversampler::Paths& p2, const float* l,
                      const float* r, float* outL, float* outR, int n) noexcept
{
    PolyLanes a1[D1], v1[D1], a2[D2], v2[D2];
    loadSections (p1, a1, v1, D1, Stereo);
    loadSections (p2, a2, v2, D2, Stereo);
    // The first stage's last two outputs of each channel: direct left, delayed left, direct right, delayed right.
    PolyLanes pending {};
    auto second = [&] (float left, float right, int at) __attribute__ ((always_inline)) {
        PolyLanes x { left, left, right, right };
        const PolyLanes delayed = runSections<D2, E2> (a2, v2, x);
        outL[at] = x[0];
        outL[at + 1] = delayed[1];
        if constexpr (Stereo)
        {
            outR[at] = x[2];
            outR[at + 1] = delayed[3];
        }
    };
    for (int i = 0; i < n; ++i)
    {
        const float right = Stereo ? r[i] : 0.0f;
        PolyLanes x { l[i], l[i], right, right };
        const PolyLanes delayed = runSections<D1, E1> (a1, v1, x);
        if (i > 0)
        {
            second (pending[0], pending[2], 4 * (i - 1));
            second (pending[1], pending[3], 4 * (i - 1) + 2);
        }
        pending = PolyLanes { x[0], delayed[1], x[2], delayed[3] };
    }
    if (n > 0)
    {
        second (pending[0], pending[2], 4 * (n - 1));
        second (pending[1], pending[3], 4 * (n - 1) + 2);
    }
    storeStates (p1, v1, D1, Stereo);
    storeStates (p2, v2, D2, Stereo);
}

/** Two stages of one or two channels going down in one loop: the higher stage's two
    steps for output sample i beside the lower stage's step on its outputs for sample
    i - 1 (each stage with the arithmetic of its own downPass, so the samples are the
    same); the higher stage's outputs are not kept in the lower one's buffer. */
template <int D1, int E1, int D2, int E2, bool Stereo>
__attribute__ ((always_inline)) inline void downPassTwoStages (QNPolyphaseOversampler::Paths& p1, float* delay1, QNPolyphaseOversampler::Paths& p2,
                        float* delay2, const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    // p1, delay1: the lower stage (to the block's rate); p2, delay2: the higher one.
    PolyLanes a1[D1], v1[D1], a2[D2], v2[D2];
    loadSections (p1, a1, v1, D1, Stereo);
    loadSections (p2, a2, v2, D2, Stereo);
    float low[2] = { delay1[0], Stereo ? delay1[1] : 0.0f }, high[2] = { delay2[0], Stereo ? delay2[1] : 0.0f };
    // The higher stage's last two outputs of each channel, as the lower stage takes them.
    PolyLanes pending {};
    auto higher = [&] (int at, float& left, float& right) __attribute__ ((always_inline)) {
        PolyLanes x { inL[at], inL[at + 1], Stereo ? inR[at] : 0.0f, Stereo ? inR[at + 1] : 0.0f };
        const PolyLanes delayed = runSections<D2, E2> (a2, v2, x);
        left = (high[0] + x[0]) * 0.5f;
        high[0] = delayed[1];
        if constexpr (Stereo)
        {
            right = (high[1] + x[2]) * 0.5f;
            high[1] = delayed[3];
        }
    };
    auto lower = [&] (int i) __attribute__ ((always_inline)) {
        PolyLanes x = pending;
        const PolyLanes delayed = runSections<D1, E1> (a1, v1, x);
        outL[i] = (low[0] + x[0]) * 0.5f;
        low[0] = delayed[1];
        if constexpr (Stereo)
        {
            outR[i] = (low[1] + x[2]) * 0.5f;
            low[1] = delayed[3];
        }
    };
    for (int i = 0; i < n; ++i)
    {
        float y[4] = {};
        higher (4 * i, y[0], y[2]);
        higher (4 * i + 2, y[1], y[3]);
        if (i > 0)
            lower (i - 1);
        pending = PolyLanes { y[0], y[1], y[2], y[3] };
    }
    if (n > 0)
        lower (n - 1);
    delay1[0] = low[0];
    delay2[0] = high[0];
    if constexpr (Stereo)
    {
        delay1[1] = low[1];
        delay2[1] = high[1];
    }
    storeStates (p1, v1, D1, Stereo);
    storeStates (p2, v2, D2, Stereo);
}

/** The two-stage passes as they are compiled for any processor, and in the
    three-operand encoding where the processor has it (the same operations, no
    fused ones: the same samples, without the register copies the two-operand
    forms need). */
template <int D1, int E1, int D2, int E2, bool Stereo, bool Avx>
struct TwoStagePasses;

template <int D1, int E1, int D2, int E2, bool Stereo>
struct TwoStagePasses<D1, E1, D2, E2, Stereo, false>
{
    static void up (QNPolyphaseOversampler::Paths& p1, QNPolyphaseOversampler::Paths& p2, const float* l, const float* r,
                    float* outL, float* outR, int n) noexcept
    {
        upPassTwoStages<D1, E1, D2, E2, Stereo> (p1, p2, l, r, outL, outR, n);
    }
    static void down (QNPolyphaseOversampler::Paths& p1, float* delay1, QNPolyphaseOversampler::Paths& p2, float* delay2,
                      const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
    {
        downPassTwoStages<D1, E1, D2, E2, Stereo> (p1, delay1, p2, delay2, inL, inR, outL, outR, n);
    }
};

template <int D1, int E1, int D2, int E2, bool Stereo>
struct TwoStagePasses<D1, E1, D2, E2, Stereo, true>
{
    __attribute__ ((target ("avx"))) static void up (QNPolyphaseOversampler::Paths& p1, QNPolyphaseOversampler::Paths& p2,
                                                     const float* l, const float* r, float* outL, float* outR, int n) noexcept
    {
        upPassTwoStages<D1, E1, D2, E2, Stereo> (p1, p2, l, r, outL, outR, n);
    }
    __attribute__ ((target ("avx"))) static void down (QNPolyphaseOversampler::Paths& p1, float* delay1,
                                                       QNPolyphaseOversampler::Paths& p2, float* delay2, const float* inL,
                                                       const float* inR, float* outL, float* outR, int n) noexcept
    {
        downPassTwoStages<D1, E1, D2, E2, Stereo> (p1, delay1, p2, delay2, inL, inR, outL, outR, n);
    }
};

/** Calls f.template operator()<D, E>() for the section counts of a design. */
template <typename F>
void withSections (const QNPolyphaseOversampler::Paths& p, F&& f) noexcept
{
    switch (p.direct * 2 + (p.direct - p.delayed))
    {
        case 2: f.template operator()<1, 1>(); break;
        case 3: f.template operator()<1, 0>(); break;
        case 4: f.template operator()<2, 2>(); break;
        case 5: f.template operator()<2, 1>(); break;
        case 6: f.template operator()<3, 3>(); break;
        case 7: f.template operator()<3, 2>(); break;
        case 8: f.template operator()<4, 4>(); break;
        case 9: f.template operator()<4, 3>(); break;
        case 10: f.template operator()<5, 5>(); break;
        case 11: f.template operator()<5, 4>(); break;
        case 12: f.template operator()<6, 6>(); break;
        case 13: f.template operator()<6, 5>(); break;
        case 14: f.template operator()<7, 7>(); break;
        case 15: f.template operator()<7, 6>(); break;
        case 16: f.template operator()<8, 8>(); break;
        case 17: f.template operator()<8, 7>(); break;
        default: jassertfalse; break;
    }
}
} // namespace

// The short recursion. Every section keeps its last input and output, so a
// step is u = a x + x1 (nothing waits on the last step), then y = u - a y1:
// one fused operation on the chain from one sample to the next. The first
// half of each path's sections runs in the low lanes on sample i while the
// last half runs in the high lanes on the first half's result for sample
// i - shortLag, in one vector: the lag keeps the long chain through the
// sections of one sample off the next few steps.
#pragma GCC push_options
#pragma GCC target ("avx2,fma")
namespace
{
constexpr int shortLag = 8;
/** The first half's results waiting for the last half: a ring of 2 * shortLag steps. */
constexpr int shortRing = 2 * shortLag;

/** P lanes per half: 2 for one channel (direct, delayed), 4 for two. */
template <int P>
struct ShortLanes;

template <>
struct ShortLanes<2>
{
    typedef float V __attribute__ ((vector_size (16)));
    typedef std::int32_t Mask __attribute__ ((vector_size (16)));
    static V fma (V a, V x, V c) noexcept { return _mm_fmadd_ps (a, x, c); }
    static V fnma (V a, V x, V c) noexcept { return _mm_fnmadd_ps (a, x, c); }
    /** The low half's lanes (0 and 1 of low) beside the high half's two from
        the ring, loaded twice over and blended in: no shuffle. */
    static V join (__m128 low, const float* high) noexcept
    {
        return _mm_blend_ps (low, _mm_castpd_ps (_mm_loaddup_pd ((const double*) high)), 0b1100);
    }
    static void keepLow (float* ring, V v) noexcept { _mm_storel_pi ((__m64*) ring, v); }
};

template <>
struct ShortLanes<4>
{
    typedef float V __attribute__ ((vector_size (32)));
    typedef std::int32_t Mask __attribute__ ((vector_size (32)));
    static V fma (V a, V x, V c) noexcept { return _mm256_fmadd_ps (a, x, c); }
    static V fnma (V a, V x, V c) noexcept { return _mm256_fnmadd_ps (a, x, c); }
    static V join (__m128 low, const float* high) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (low), _mm_load_ps (high), 1);
    }
    static void keepLow (float* ring, V v) noexcept { _mm_store_ps (ring, _mm256_castps256_ps128 (v)); }
    /** The high half's lanes. */
    static __m128 high (V v) noexcept { return _mm256_extractf128_ps (v, 1); }
};

/** The sections of a path pair as H slots of one vector: lane j < P of slot
    k is section k of stored lane j, lane P + j section H + k. */
template <int P, int H>
struct ShortSections
{
    using L = ShortLanes<P>;
    using V = typename L::V;
    V a[H], x1[H], y1[H];

    explicit ShortSections (const QNPolyphaseOversampler::Paths& p) noexcept
    {
        for (int k = 0; k < H; ++k)
            for (int j = 0; j < 2 * P; ++j)
            {
                const int section = j < P ? k : H + k, lane = j % P;
                a[k][j] = p.alpha[section][lane];
                x1[k][j] = p.input[section][lane];
                y1[k][j] = p.state[section][lane];
            }
    }

    /** Stores the states, those inside +-1e-8 as 0 (as the exact form does). */
    void store (QNPolyphaseOversampler::Paths& p) const noexcept
    {
        auto flushed = [] (float v) { return (v < -1.0e-8f || v > 1.0e-8f) ? v : 0.0f; };
        for (int k = 0; k < H; ++k)
            for (int j = 0; j < 2 * P; ++j)
            {
                const int section = j < P ? k : H + k, lane = j % P;
                p.input[section][lane] = flushed (x1[k][j]);
                p.state[section][lane] = flushed (y1[k][j]);
            }
    }

    /** One step of every slot on x. On return x holds the first half's result
        in its low lanes; direct and delayed hold the vector after CD and CE
        slots (the high lanes' path outputs). */
    template <int CD, int CE>
    void step (V& x, V& direct, V& delayed) noexcept
    {
        stepOn<CD, CE> (a, x1, y1, x, direct, delayed);
    }

    /** step() on coefficients and states held elsewhere: the caller's
        locals, which the compiler keeps in registers across a loop where
        stores through float pointers could otherwise reach the members. */
    template <int CD, int CE>
    __attribute__ ((always_inline)) static void stepOn (const V (&a)[H], V (&x1)[H], V (&y1)[H], V& x, V& direct,
                                                        V& delayed) noexcept
    {
        if constexpr (CE == 0)
            delayed = x;
#pragma GCC unroll 8
        for (int k = 0; k < H; ++k)
        {
            const V u = L::fma (a[k], x, x1[k]);
            x1[k] = x;
            x = L::fnma (a[k], y1[k], u);
            y1[k] = x;
            if (k + 1 == CD)
                direct = x;
            if (k + 1 == CE)
                delayed = x;
        }
    }

    /** Two steps, on x0 then x1: the first as stepOn, the second's output
        taken from the state before the first, y[n+1] = (u[n+1] - a u[n]) +
        a^2 y[n-1], so that one operation lies between a section's state and
        its state two steps later (the same filter within float rounding). */
    template <int CD, int CE>
    __attribute__ ((always_inline)) static void stepPairOn (const V (&a)[H], const V (&aa)[H], V (&x1)[H], V (&y1)[H],
                                                            V& x0, V& x1n, V& direct0, V& delayed0, V& direct1,
                                                            V& delayed1) noexcept
    {
        if constexpr (CE == 0)
        {
            delayed0 = x0;
            delayed1 = x1n;
        }
#pragma GCC unroll 8
        for (int k = 0; k < H; ++k)
        {
            const V u0 = L::fma (a[k], x0, x1[k]);
            const V u1 = L::fma (a[k], x1n, x0);
            const V y0 = L::fnma (a[k], y1[k], u0);
            const V y1next = L::fma (aa[k], y1[k], L::fnma (a[k], u0, u1));
            x1[k] = x1n;
            y1[k] = y1next;
            x0 = y0;
            x1n = y1next;
            if (k + 1 == CD)
            {
                direct0 = x0;
                direct1 = x1n;
            }
            if (k + 1 == CE)
            {
                delayed0 = x0;
                delayed1 = x1n;
            }
        }
    }

    /** A step where one half has no sample: that half's states stay. */
    template <int CD, int CE>
    void partialStep (V& x, V& direct, V& delayed, bool lowHalf) noexcept
    {
        typename L::Mask keep;
        for (int j = 0; j < 2 * P; ++j)
            keep[j] = (j < P) != lowHalf ? -1 : 0;
        V kx[H], ky[H];
        for (int k = 0; k < H; ++k)
        {
            kx[k] = x1[k];
            ky[k] = y1[k];
        }
        step<CD, CE> (x, direct, delayed);
        for (int k = 0; k < H; ++k)
        {
            x1[k] = (V) (((typename L::Mask) kx[k] & keep) | ((typename L::Mask) x1[k] & ~keep));
            y1[k] = (V) (((typename L::Mask) ky[k] & keep) | ((typename L::Mask) y1[k] & ~keep));
        }
    }
};

/** Steps From to n of a pass whose ring of past outputs holds Ring steps, in
    pairs: pairAt(i, r) runs steps i and i + 1 with r equal to i modulo Ring,
    last(i) a last step i left over. Rounds of Ring steps start at From plus a
    multiple of Ring, so that r is a constant in them. */
template <int Ring, int From, typename PairAt, typename Last>
__attribute__ ((always_inline)) inline void runStepPairs (int n, PairAt&& pairAt, Last&& last) noexcept
{
    static_assert (Ring % 2 == 0 && From % 2 == 0);
    int i = From;
    for (; i + Ring <= n; i += Ring)
    {
#pragma GCC unroll 16
        for (int j = 0; j < Ring; j += 2)
            pairAt (i + j, (unsigned) (From + j));
    }
    for (; i + 1 < n; i += 2)
        pairAt (i, (unsigned) i);
    if (i < n)
        last (i);
}

/** Runs a pass of n steps: in(i) gives step i's input for the low lanes (a
    half: lanes 0 to P - 1), out(i, direct, delayed) takes the path outputs
    for sample i in the high lanes (lanes P to 2P - 1) of whole vectors. */
template <int P, int D, int E, typename In, typename Out>
__attribute__ ((always_inline)) inline void shortPass (QNPolyphaseOversampler::Paths& p, int n, In&& in, Out&& out) noexcept
{
    constexpr int H = (D + 1) / 2;
    using L = ShortLanes<P>;
    using V = typename L::V;
    ShortSections<P, H> s (p);
    alignas (32) float ring[shortRing][4] {};
    auto fromRing = [&] (int i) { return ring[(unsigned) (i - shortLag) % shortRing]; };
    V direct {}, delayed {};
    const __m128 none = _mm_setzero_ps();
    for (int i = 0; i < shortLag && i < n; ++i)
    {
        V v = L::join (in (i), fromRing (i));
        s.template partialStep<D - H, E - H> (v, direct, delayed, true);
        L::keepLow (ring[(unsigned) i % shortRing], v);
    }
    if (n > shortLag)
    {
        V a[H], aa[H], x1[H], y1[H];
        for (int k = 0; k < H; ++k)
        {
            a[k] = s.a[k];
            aa[k] = s.a[k] * s.a[k];
            x1[k] = s.x1[k];
            y1[k] = s.y1[k];
        }
        // Steps i and i + 1, the ring's places given by r (i modulo shortRing).
        auto pairAt = [&] (int i, unsigned r) __attribute__ ((always_inline)) {
            V v0 = L::join (in (i), ring[(r - shortLag) % shortRing]);
            V v1 = L::join (in (i + 1), ring[(r + 1 - shortLag) % shortRing]);
            V direct1, delayed1;
            ShortSections<P, H>::template stepPairOn<D - H, E - H> (a, aa, x1, y1, v0, v1, direct, delayed, direct1,
                                                                    delayed1);
            L::keepLow (ring[r % shortRing], v0);
            L::keepLow (ring[(r + 1) % shortRing], v1);
            out (i - shortLag, direct, delayed);
            out (i + 1 - shortLag, direct1, delayed1);
            direct = direct1;
            delayed = delayed1;
        };
        runStepPairs<shortRing, shortLag> (n, pairAt, [&] (int i) __attribute__ ((always_inline)) {
            V v = L::join (in (i), fromRing (i));
            ShortSections<P, H>::template stepOn<D - H, E - H> (a, x1, y1, v, direct, delayed);
            L::keepLow (ring[(unsigned) i % shortRing], v);
            out (i - shortLag, direct, delayed);
        });
        for (int k = 0; k < H; ++k)
        {
            s.x1[k] = x1[k];
            s.y1[k] = y1[k];
        }
    }
    for (int i = shortLag > n ? shortLag : n; i < n + shortLag; ++i)
    {
        V v = L::join (none, fromRing (i));
        s.template partialStep<D - H, E - H> (v, direct, delayed, false);
        out (i - shortLag, direct, delayed);
    }
    s.store (p);
}

/** Lanes 0 and 2 of direct beside lanes 1 and 3 of delayed. */
inline __m128 pathOutputs (__m128 direct, __m128 delayed) noexcept
{
    return _mm_blend_ps (direct, delayed, 0b1010);
}

/** Two floats into lanes 0 and 1. */
inline __m128 loadPair (const float* p) noexcept
{
    return _mm_castpd_ps (_mm_load_sd ((const double*) p));
}

template <int D, int E>
void shortUpPass (QNPolyphaseOversampler::Paths& p, const float* l, const float* r, float* outL, float* outR, int n,
                  bool stereo) noexcept
{
    if (stereo)
        shortPass<4, D, E> (
            p, n, [&] (int i) { return _mm_set_ps (r[i], r[i], l[i], l[i]); },
            [&] (int i, ShortLanes<4>::V directLanes, ShortLanes<4>::V delayedLanes) {
                const __m128 y = pathOutputs (ShortLanes<4>::high (directLanes), ShortLanes<4>::high (delayedLanes));
                _mm_storel_pi ((__m64*) (outL + 2 * i), y);
                _mm_storeh_pi ((__m64*) (outR + 2 * i), y);
            });
    else
        shortPass<2, D, E> (
            p, n, [&] (int i) { return _mm_set1_ps (l[i]); },
            [&] (int i, __m128 direct, __m128 delayed) {
                // The direct path's lane 2 beside the delayed path's lane 3.
                _mm_storeh_pi ((__m64*) (outL + 2 * i), _mm_blend_ps (direct, delayed, 0b1000));
            });
}

template <int D, int E>
void shortDownPass (QNPolyphaseOversampler::Paths& p, float* delay, const float* inL, const float* inR, float* outL,
                    float* outR, int n, bool stereo) noexcept
{
    float delayL = delay[0], delayR = delay[1];
    if (stereo)
        shortPass<4, D, E> (
            p, n, [&] (int i) { return _mm_movelh_ps (loadPair (inL + 2 * i), loadPair (inR + 2 * i)); },
            [&] (int i, ShortLanes<4>::V directLanes, ShortLanes<4>::V delayedLanes) {
                const __m128 direct = ShortLanes<4>::high (directLanes), delayed = ShortLanes<4>::high (delayedLanes);
                outL[i] = (delayL + direct[0]) * 0.5f;
                delayL = delayed[1];
                outR[i] = (delayR + direct[2]) * 0.5f;
                delayR = delayed[3];
            });
    else
        shortPass<2, D, E> (
            p, n, [&] (int i) { return loadPair (inL + 2 * i); },
            [&] (int i, __m128 direct, __m128 delayed) {
                outL[i] = (delayL + direct[2]) * 0.5f;
                delayL = delayed[3];
            });
    delay[0] = delayL;
    if (stereo)
        delay[1] = delayR;
}

// The short recursion of one channel spread out: each section of the two
// paths in lanes of its own, section g of the direct path in lane 2g and of
// the delayed path in lane 2g + 1, so that a step is one slot of fused
// operations whatever the number of sections. Section g takes sample
// i - g spreadLag at step i: its input is section g - 1's output from
// spreadLag steps before, moved up two lanes. Steps go in pairs (stepPairOn's
// arithmetic); where only some sections have a sample (the first and last
// (G - 1) spreadLag steps of a call) the others keep their states.
constexpr int spreadLag = 8;
/** The last outputs the next sections wait for: a ring of 2 * spreadLag steps. */
constexpr int spreadRing = 2 * spreadLag;

typedef float Spread __attribute__ ((vector_size (32)));
typedef std::int32_t SpreadMask __attribute__ ((vector_size (32)));

/** Lanes 0 and 1 from the step's input (whose lanes 2 and 3 repeat them),
    lane j + 2 from lane j of the output spreadLag steps before. Wide: with
    AVX-512's shuffles. */
template <int G, bool Wide, typename Input>
__attribute__ ((always_inline)) inline Spread spreadJoin (Input input, Spread before) noexcept
{
    if constexpr (std::is_same_v<Input, Spread>)
    {
        // The input's pair in every half (two sections only).
        static_assert (G == 2);
        return _mm256_shuffle_ps (input, before, _MM_SHUFFLE (1, 0, 1, 0));
    }
    else if constexpr (G == 2)
    {
        // Lanes 0 to 3 only: one shuffle within each half, off the lanes
        // that cross halves (lanes 4 to 7 take zeros and lanes of before).
        return _mm256_shuffle_ps (_mm256_zextps128_ps256 (input), before, _MM_SHUFFLE (1, 0, 1, 0));
    }
    else
    {
        const Spread in = _mm256_castps128_ps256 (input);
        if constexpr (Wide)
            return __builtin_shufflevector (before, in, 8, 9, 0, 1, 2, 3, 4, 5);
        // The input beside before's low half, then lanes 2 and 3 of each half
        // of that beside lanes 0 and 1 of each half of before: two shuffles
        // that each cost less than one across all eight lanes (whose latency
        // stands between a section's output and the next section's input).
        const Spread low = _mm256_permute2f128_ps (before, in, 0x02);
        return _mm256_shuffle_ps (low, before, _MM_SHUFFLE (1, 0, 3, 2));
    }
}

/** G sections per path (2 to 4, one per lane pair), D on the direct path and
    E (D or D - 1) on the delayed one: in(i) gives step i's input in lanes 0
    and 1 (i < n), out(s, outputs, inputs) takes sample s's vectors after and
    before the last sections (the direct path's output in lane 2G - 2, the
    delayed path's in lane 2G - 1 of either). */
template <int D, int E, bool Wide, typename In, typename Out, typename OutPair>
__attribute__ ((always_inline)) inline void spreadPass (QNPolyphaseOversampler::Paths& p, int n, In&& in, Out&& out,
                                                        OutPair&& outPair) noexcept
{
    constexpr int G = D;
    static_assert (G >= 2 && G <= 4 && (E == D || E == D - 1));
    constexpr int lead = (G - 1) * spreadLag;
    Spread a {}, x1 {}, y1 {};
    for (int g = 0; g < G; ++g)
        for (int k = 0; k < 2; ++k)
        {
            a[2 * g + k] = p.alpha[g][k];
            x1[2 * g + k] = p.input[g][k];
            y1[2 * g + k] = p.state[g][k];
        }
    const Spread aa = a * a;
    Spread ring[spreadRing] {};
    const auto none = decltype (in (0)) {};

    // Two steps on v0 and v1 (stepPairOn's arithmetic on one slot).
    auto pair = [&] (Spread v0, Spread v1, Spread& y0, Spread& y1n) __attribute__ ((always_inline)) {
        const Spread u0 = _mm256_fmadd_ps (a, v0, x1);
        const Spread u1 = _mm256_fmadd_ps (a, v1, v0);
        y0 = _mm256_fnmadd_ps (a, y1, u0);
        y1n = _mm256_fmadd_ps (aa, y1, _mm256_fnmadd_ps (a, u0, u1));
    };

    // Steps [from, to) where some sections have no sample; the sections'
    // samples are the same from step to step between the multiples of
    // spreadLag and n plus them.
    auto partial = [&] (int from, int to) __attribute__ ((always_inline)) {
        const SpreadMask lag { 0, 0, spreadLag, spreadLag, 2 * spreadLag, 2 * spreadLag, 3 * spreadLag, 3 * spreadLag };
        for (int i = from; i < to;)
        {
            int next = (i / spreadLag + 1) * spreadLag;
            if (i >= n)
                next = std::min (next, n + ((i - n) / spreadLag + 1) * spreadLag);
            else
                next = std::min (next, n);
            next = std::min (next, to);
            const SpreadMask behind = SpreadMask {} + i - lag;
            const SpreadMask on = (behind >= 0) & (behind < n);
            for (; i < next; i += i + 1 < next ? 2 : 1)
            {
                const Spread v0 = spreadJoin<G, Wide> (i < n ? in (i) : none, ring[(unsigned) (i - spreadLag) % spreadRing]);
                Spread y0, y1n;
                if (i + 1 < next)
                {
                    const Spread v1 = spreadJoin<G, Wide> (i + 1 < n ? in (i + 1) : none, ring[(unsigned) (i + 1 - spreadLag) % spreadRing]);
                    pair (v0, v1, y0, y1n);
                    x1 = on ? v1 : x1;
                    y1 = on ? y1n : y1;
                    ring[(unsigned) i % spreadRing] = y0;
                    ring[(unsigned) (i + 1) % spreadRing] = y1n;
                    if (i >= lead)
                    {
                        out (i - lead, y0, v0);
                        out (i + 1 - lead, y1n, v1);
                    }
                }
                else
                {
                    y0 = _mm256_fnmadd_ps (a, y1, _mm256_fmadd_ps (a, v0, x1));
                    x1 = on ? v0 : x1;
                    y1 = on ? y0 : y1;
                    ring[(unsigned) i % spreadRing] = y0;
                    if (i >= lead)
                        out (i - lead, y0, v0);
                }
            }
        }
    };

    // Steps i and i + 1 where the sections whose lanes are set in Keep have
    // samples (the others keep their states): with the input from in
    // where WithInput, with the outputs to out where WithOutput.
    auto maskedPair = [&]<int Keep, bool WithInput, bool WithOutput> (int i) __attribute__ ((always_inline)) {
        const Spread v0 = spreadJoin<G, Wide> (WithInput ? in (i) : none, ring[(unsigned) (i - spreadLag) % spreadRing]);
        const Spread v1 = spreadJoin<G, Wide> (WithInput ? in (i + 1) : none, ring[(unsigned) (i + 1 - spreadLag) % spreadRing]);
        Spread y0, y1n;
        pair (v0, v1, y0, y1n);
        x1 = _mm256_blend_ps (x1, v1, Keep);
        y1 = _mm256_blend_ps (y1, y1n, Keep);
        ring[(unsigned) i % spreadRing] = y0;
        ring[(unsigned) (i + 1) % spreadRing] = y1n;
        if constexpr (WithOutput)
            outPair (i - lead, y0, v0, y1n, v1);
    };
    // Before the last sections' first sample: the sections up to g have samples.
    auto rampUp = [&]<int... g> (std::integer_sequence<int, g...>) __attribute__ ((always_inline)) {
        auto segment = [&]<int k>() __attribute__ ((always_inline)) {
#pragma GCC unroll 8
            for (int j = 0; j < spreadLag; j += 2)
                maskedPair.template operator()<(1 << (2 * k + 2)) - 1, true, false> (k * spreadLag + j);
        };
        (segment.template operator()<g>(), ...);
    };
    // After the input's last sample, from step `from`: the sections after g have samples.
    auto rampDown = [&]<int... g> (int from, std::integer_sequence<int, g...>) __attribute__ ((always_inline)) {
        auto segment = [&]<int k>() __attribute__ ((always_inline)) {
#pragma GCC unroll 8
            for (int j = 0; j < spreadLag; j += 2)
                maskedPair.template operator()<0xff & ~((1 << (2 * k + 2)) - 1), false, true> (from + k * spreadLag + j);
        };
        (segment.template operator()<g>(), ...);
    };

    if (n > lead)
    {
        rampUp (std::make_integer_sequence<int, G - 1>());
        // Every section has a sample: steps i and i + 1, the ring's places
        // given by r (i modulo spreadRing).
        auto pairAt = [&] (int i, unsigned r) __attribute__ ((always_inline)) {
            const Spread v0 = spreadJoin<G, Wide> (in (i), ring[(r - spreadLag) % spreadRing]);
            const Spread v1 = spreadJoin<G, Wide> (in (i + 1), ring[(r + 1 - spreadLag) % spreadRing]);
            Spread y0, y1n;
            pair (v0, v1, y0, y1n);
            x1 = v1;
            y1 = y1n;
            ring[r % spreadRing] = y0;
            ring[(r + 1) % spreadRing] = y1n;
            outPair (i - lead, y0, v0, y1n, v1);
        };
        runStepPairs<spreadRing, lead> (n, pairAt, [&] (int i) __attribute__ ((always_inline)) { partial (i, i + 1); });
        rampDown (n, std::make_integer_sequence<int, G - 1>());
    }
    else if (n > 0)
        partial (0, n + lead);

    auto flushed = [] (float v) { return (v < -1.0e-8f || v > 1.0e-8f) ? v : 0.0f; };
    for (int g = 0; g < G; ++g)
        for (int k = 0; k < 2; ++k)
        {
            p.input[g][k] = flushed (x1[2 * g + k]);
            p.state[g][k] = flushed (y1[2 * g + k]);
        }
}

/** The last sections' outputs of one step as two floats: the direct path's
    lane beside the delayed path's (from the inputs where E < D). */
template <int D, int E>
__attribute__ ((always_inline)) inline __m128 spreadOutputs (Spread outputs, Spread inputs) noexcept
{
    constexpr int lane = 2 * D - 2;
    Spread v = outputs;
    if constexpr (E < D)
        v = _mm256_blend_ps (outputs, inputs, 1 << (lane + 1));
    if constexpr (lane >= 4)
        return _mm256_extractf128_ps (v, 1);
    else
        return _mm256_castps256_ps128 (v);
}

template <int D, int E>
__attribute__ ((always_inline)) inline void storeSpreadOutputs (float* to, Spread outputs, Spread inputs) noexcept
{
    const __m128 v = spreadOutputs<D, E> (outputs, inputs);
    if constexpr ((2 * D - 2) % 4 == 0)
        _mm_storel_pi ((__m64*) to, v);
    else
        _mm_storeh_pi ((__m64*) to, v);
}

/** Two steps' path outputs (see storeSpreadOutputs) at to: with AVX2,
    both pairs from one shuffle within halves, then at most one across. */
template <int D, int E, bool Wide>
__attribute__ ((always_inline)) inline void storeSpreadOutputPair (float* to, Spread outputs0, Spread inputs0, Spread outputs1,
                                                                   Spread inputs1) noexcept
{
    if constexpr (Wide)
    {
        storeSpreadOutputs<D, E> (to, outputs0, inputs0);
        storeSpreadOutputs<D, E> (to + 2, outputs1, inputs1);
    }
    else
    {
        constexpr int lane = 2 * D - 2;
        Spread v0 = outputs0, v1 = outputs1;
        if constexpr (E < D)
        {
            v0 = _mm256_blend_ps (outputs0, inputs0, 1 << (lane + 1));
            v1 = _mm256_blend_ps (outputs1, inputs1, 1 << (lane + 1));
        }
        // The two lanes of each step side by side in the half that holds them.
        const Spread both = lane % 4 == 0 ? _mm256_shuffle_ps (v0, v1, _MM_SHUFFLE (1, 0, 1, 0))
                                          : _mm256_shuffle_ps (v0, v1, _MM_SHUFFLE (3, 2, 3, 2));
        _mm_storeu_ps (to, lane >= 4 ? _mm256_extractf128_ps (both, 1) : _mm256_castps256_ps128 (both));
    }
}

template <int D, int E, bool Wide>
__attribute__ ((always_inline)) inline void spreadUpBody (QNPolyphaseOversampler::Paths& p, const float* l, float* out,
                                                          int n) noexcept
{
    spreadPass<D, E, Wide> (
        p, n, [&] (int i) { return _mm_set1_ps (l[i]); },
        [&] (int s, Spread outputs, Spread inputs) { storeSpreadOutputs<D, E> (out + 2 * s, outputs, inputs); },
        [&] (int s, Spread outputs0, Spread inputs0, Spread outputs1, Spread inputs1) {
            storeSpreadOutputPair<D, E, Wide> (out + 2 * s, outputs0, inputs0, outputs1, inputs1);
        });
}

/** The paths' outputs go back into `in` (sample s's at 2s, behind the
    inputs still to read), then out[s] = (delayed[s - 1] + direct[s]) / 2. */
template <int D, int E, bool Wide>
__attribute__ ((always_inline)) inline void spreadDownBody (QNPolyphaseOversampler::Paths& p, float& delay, float* in,
                                                            float* out, int n) noexcept
{
    spreadPass<D, E, Wide> (
        p, n,
        [&] (int i) {
            const double* pair = (const double*) (in + 2 * i);
            if constexpr (! Wide && D == 2)
                return (Spread) _mm256_castpd_ps (_mm256_broadcast_sd (pair));
            else
                return _mm_castpd_ps (Wide ? _mm_load_sd (pair) : _mm_loaddup_pd (pair));
        },
        [&] (int s, Spread outputs, Spread inputs) { storeSpreadOutputs<D, E> (in + 2 * s, outputs, inputs); },
        [&] (int s, Spread outputs0, Spread inputs0, Spread outputs1, Spread inputs1) {
            storeSpreadOutputPair<D, E, Wide> (in + 2 * s, outputs0, inputs0, outputs1, inputs1);
        });
    if (n <= 0)
        return;
    out[0] = (delay + in[0]) * 0.5f;
    int s = 1;
    const Spread half = Spread {} + 0.5f;
    for (; s + 8 <= n; s += 8)
    {
        Spread here0, here1, before0, before1;
        __builtin_memcpy (&here0, in + 2 * s, sizeof (Spread));
        __builtin_memcpy (&here1, in + 2 * s + 8, sizeof (Spread));
        __builtin_memcpy (&before0, in + 2 * s - 1, sizeof (Spread));
        __builtin_memcpy (&before1, in + 2 * s + 7, sizeof (Spread));
        const Spread direct = __builtin_shufflevector (here0, here1, 0, 2, 4, 6, 8, 10, 12, 14);
        const Spread delayed = __builtin_shufflevector (before0, before1, 0, 2, 4, 6, 8, 10, 12, 14);
        const Spread y = (delayed + direct) * half;
        __builtin_memcpy (out + s, &y, sizeof y);
    }
    for (; s < n; ++s)
        out[s] = (in[2 * s - 1] + in[2 * s]) * 0.5f;
    delay = in[2 * n - 1];
}

template <int D, int E>
void spreadUpPass (QNPolyphaseOversampler::Paths& p, const float* l, float* out, int n) noexcept
{
    spreadUpBody<D, E, false> (p, l, out, n);
}

template <int D, int E>
void spreadDownPass (QNPolyphaseOversampler::Paths& p, float& delay, float* in, float* out, int n) noexcept
{
    spreadDownBody<D, E, false> (p, delay, in, out, n);
}
} // namespace
#pragma GCC pop_options

// The same passes where AVX-512 runs: its sixteen more registers keep the
// ring and the states out of memory.
#pragma GCC push_options
#pragma GCC target ("avx512f,avx512vl,avx2,fma")
namespace
{
template <int D, int E>
void spreadUpPassWide (QNPolyphaseOversampler::Paths& p, const float* l, float* out, int n) noexcept
{
    spreadUpBody<D, E, true> (p, l, out, n);
}

template <int D, int E>
void spreadDownPassWide (QNPolyphaseOversampler::Paths& p, float& delay, float* in, float* out, int n) noexcept
{
    spreadDownBody<D, E, true> (p, delay, in, out, n);
}
} // namespace
#pragma GCC pop_options

void QNPolyphaseOversampler::Paths::design (float transitionWidth, float stopbandDb)
{
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);
    direct = std::min (structure.directPath.size(), 8);
    delayed = std::min (structure.delayedPath.size() - 1, direct);
    for (int j = 0; j < maxSections; ++j)
        for (int k = 0; k < 4; ++k)
            alpha[j][k] = state[j][k] = input[j][k] = 0.0f;
    for (int j = 0; j < direct; ++j)
        alpha[j][0] = alpha[j][2] = structure.directPath.getObjectPointer (j)->coefficients[0];
    for (int j = 0; j < delayed; ++j)
        alpha[j][1] = alpha[j][3] = structure.delayedPath.getObjectPointer (j + 1)->coefficients[0];
}

QNPolyphaseOversampler::Design QNPolyphaseOversampler::Design::maximumQuality (int count) noexcept
{
    // JUCE's maximum quality: transition widths 0.05 up and 0.06 down in the
    // first stage, twice that further on; stop bands at -90 / -75 dB, 10 dB
    // higher with every stage.
    Design d;
    d.numStages = count < 1 ? 1 : (count > maxStages ? maxStages : count);
    for (int s = 0; s < d.numStages; ++s)
    {
        const float scale = s == 0 ? 0.5f : 1.0f;
        d.stages[s] = { 0.10f * scale, -90.0f + 10.0f * (float) s, 0.12f * scale, -75.0f + 10.0f * (float) s };
    }
    return d;
}

QNPolyphaseOversampler::Design QNPolyphaseOversampler::Design::then (StageDesign next) const noexcept
{
    Design d = *this;
    if (d.numStages < maxStages)
        d.stages[d.numStages++] = next;
    return d;
}

QNPolyphaseOversampler::Design QNPolyphaseOversampler::Design::withShortRecursion() const noexcept
{
    Design d = *this;
    d.shortRecursion = true;
    return d;
}

QNPolyphaseOversampler::QNPolyphaseOversampler (int maxBlockSize, const Design& wanted)
    : maxBlock (std::max (1, maxBlockSize))
{
    const Design design = wanted.numStages < 1 ? Design::maximumQuality (1) : wanted;
    numStages = std::min (design.numStages, (int) maxStages);
    factor = 1 << numStages;
    shortRecursion = design.shortRecursion && QNCpuFeatures::hasAvx2Fma(); // known before any audio call
    wideRegisters = QNCpuFeatures::hasAvx512();
    threeOperand = QNCpuFeatures::hasAvx();
    for (int s = 0; s < numStages; ++s)
    {
        const auto& d = design.stages[s];
        stages[s].up.design (d.widthUp, d.stopbandUp);
        stages[s].down.design (d.widthDown, d.stopbandDown);
        for (auto& b : stages[s].buffer)
            b.assign ((size_t) maxBlock << (s + 1), 0.0f);
    }
    highRate[0] = stages[numStages - 1].buffer[0].data();
    highRate[1] = stages[numStages - 1].buffer[1].data();
}

void QNPolyphaseOversampler::reset() noexcept
{
    for (int i = 0; i < numStages; ++i)
    {
        auto& s = stages[i];
        for (auto* p : { &s.up, &s.down })
        {
            for (auto& lanes : p->state)
                std::fill (std::begin (lanes), std::end (lanes), 0.0f);
            for (auto& lanes : p->input)
                std::fill (std::begin (lanes), std::end (lanes), 0.0f);
        }
        s.delayDown[0] = s.delayDown[1] = 0.0f;
        for (auto& b : s.buffer)
            std::fill (b.begin(), b.end(), 0.0f);
    }
}

void QNPolyphaseOversampler::copyChannel (int from, int to) noexcept
{
    if (from == to || from < 0 || from > 1 || to < 0 || to > 1)
        return;
    // A channel's lanes: its direct and delayed paths, 2 c and 2 c + 1.
    for (int i = 0; i < numStages; ++i)
    {
        auto& s = stages[i];
        for (auto* p : { &s.up, &s.down })
            for (int j = 0; j < maxSections; ++j)
                for (int k = 0; k < 2; ++k)
                {
                    p->state[j][2 * to + k] = p->state[j][2 * from + k];
                    p->input[j][2 * to + k] = p->input[j][2 * from + k];
                }
        s.delayDown[to] = s.delayDown[from];
    }
}

float* const* QNPolyphaseOversampler::processUp (const float* const* channels, int numChannels, int n) noexcept
{
    n = std::min (n, maxBlock);
    const bool stereo = numChannels > 1;
    const bool fast = shortRecursion, wide = wideRegisters;
    const float* in[2] = { channels[0], stereo ? channels[1] : nullptr };
    if (! fast && numStages == 2 && upTwoStages (channels, stereo, n))
        return highRate;
    int length = n;
    for (int i = 0; i < numStages; ++i)
    {
        auto& s = stages[i];
        float* out[2] = { s.buffer[0].data(), s.buffer[1].data() };
        withSections (s.up, [&]<int D, int E>() {
            if constexpr (D >= 2 && D <= 4)
                if (fast && ! stereo)
                    return wide ? spreadUpPassWide<D, E> (s.up, in[0], out[0], length)
                                : spreadUpPass<D, E> (s.up, in[0], out[0], length);
            if constexpr (D >= 2)
                if (fast)
                    return shortUpPass<D, E> (s.up, in[0], in[1], out[0], out[1], length, stereo);
            upPass<D, E> (s.up, in[0], in[1], out[0], out[1], length, stereo);
        });
        in[0] = out[0];
        in[1] = out[1];
        length *= 2;
    }
    return highRate;
}

void QNPolyphaseOversampler::processDown (float* const* channels, int numChannels, int n) noexcept
{
    n = std::min (n, maxBlock);
    const bool stereo = numChannels > 1;
    const bool fast = shortRecursion, wide = wideRegisters;
    if (! fast && numStages == 2 && downTwoStages (channels, stereo, n))
        return;
    // From the highest rate down: each stage reads its own buffer and writes
    // the buffer of the stage below it, the first stage writes the channels.
    for (int i = numStages - 1; i >= 0; --i)
    {
        auto& s = stages[i];
        float* out[2] = { channels[0], stereo ? channels[1] : nullptr };
        if (i > 0)
        {
            out[0] = stages[i - 1].buffer[0].data();
            out[1] = stages[i - 1].buffer[1].data();
        }
        const int m = n << i;
        withSections (s.down, [&]<int D, int E>() {
            if constexpr (D >= 2 && D <= 4)
                if (fast && ! stereo)
                    return wide ? spreadDownPassWide<D, E> (s.down, s.delayDown[0], s.buffer[0].data(), out[0], m)
                                : spreadDownPass<D, E> (s.down, s.delayDown[0], s.buffer[0].data(), out[0], m);
            if constexpr (D >= 2)
                if (fast)
                    return shortDownPass<D, E> (s.down, s.delayDown, s.buffer[0].data(), s.buffer[1].data(), out[0],
                                                out[1], m, stereo);
            downPass<D, E> (s.down, s.delayDown, s.buffer[0].data(), s.buffer[1].data(), out[0], out[1], m, stereo);
        });
    }
}

bool QNPolyphaseOversampler::upTwoStages (const float* const* in, bool stereo, int n) noexcept
{
    bool done = false;
    auto& first = stages[0];
    auto& second = stages[1];
    float* const* out = highRate;
    withSections (first.up, [&]<int D1, int E1>() {
        if constexpr (D1 >= 2 && D1 <= 4)
            withSections (second.up, [&]<int D2, int E2>() {
                if constexpr (D2 >= 2 && D2 <= 4)
                {
                    auto pass = [&]<bool Stereo, bool Avx>() {
                        TwoStagePasses<D1, E1, D2, E2, Stereo, Avx>::up (first.up, second.up, in[0], Stereo ? in[1] : nullptr,
                                                                         out[0], Stereo ? out[1] : nullptr, n);
                    };
                    if (stereo)
                        threeOperand ? pass.template operator()<true, true>() : pass.template operator()<true, false>();
                    else
                        threeOperand ? pass.template operator()<false, true>() : pass.template operator()<false, false>();
                    done = true;
                }
            });
    });
    return done;
}

bool QNPolyphaseOversampler::downTwoStages (float* const* out, bool stereo, int n) noexcept
{
    bool done = false;
    auto& first = stages[0];
    auto& second = stages[1];
    withSections (first.down, [&]<int D1, int E1>() {
        if constexpr (D1 >= 2 && D1 <= 4)
            withSections (second.down, [&]<int D2, int E2>() {
                if constexpr (D2 >= 2 && D2 <= 4)
                {
                    auto pass = [&]<bool Stereo, bool Avx>() {
                        TwoStagePasses<D1, E1, D2, E2, Stereo, Avx>::down (
                            first.down, first.delayDown, second.down, second.delayDown, second.buffer[0].data(),
                            Stereo ? second.buffer[1].data() : nullptr, out[0], Stereo ? out[1] : nullptr, n);
                    };
                    if (stereo)
                        threeOperand ? pass.template operator()<true, true>() : pass.template operator()<true, false>();
                    else
                        threeOperand ? pass.template operator()<false, true>() : pass.template operator()<false, false>();
                    done = true;
                }
            });
    });
    return done;
}
