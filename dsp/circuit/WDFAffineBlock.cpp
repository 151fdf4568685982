/*
 * Advances small affine networks one sample at a time. The next states and the output form one
 * vector of eight doubles, summed from a constant, the input times a vector, and one column per
 * state. run() takes a single network over a block, while runCascade() passes each sample through
 * two networks and then a first-order recursion. Both choose AVX-512 or AVX2 at run time and then
 * a template instance for the state count, so the inner loops have fixed lengths. States live in
 * local vectors during a block and reach the caller's arrays only at its end.
 */
#include "WDFAffineBlock.h"

#include "QNCpuFeatures.h"

#include <immintrin.h>
#include <type_traits>

// run() returns no status and leaves out unwritten when neither instruction set is present, so a
// caller has to ask here first.
bool WDFAffineBlock::available() noexcept
{
    return QNCpuFeatures::hasAvx512() || QNCpuFeatures::hasAvx2();
}

// No multiply-add may be fused here: each lane keeps its row's separate
// products and sums. The loops below are always inlined into one entry per
// instruction set (AVX-512, AVX2), whose encoding they take: AVX2 carries each
// vector of eight lanes in two halves, with the same arithmetic lane by lane.
#pragma GCC push_options
#pragma GCC optimize ("fp-contract=off")
namespace
{
// Eight doubles hold at most seven states plus the output, which is why run() ends at S = 7.
typedef double Lanes __attribute__ ((vector_size (64)));
typedef long long LaneIndex __attribute__ ((vector_size (64)));

/** One sample of a network's maps: the next states, and the output in lane S (AVX-512). */
template <int S>
__attribute__ ((always_inline)) inline Lanes stepLanes (const Lanes (&c)[S], const Lanes& off, const Lanes& in, const Lanes& x,
                                                        double u) noexcept
{
    // LaneIndex {} + j is eight copies of j, so the shuffle spreads x[j] over a whole vector and
    // p[j] becomes column j scaled by state j. Only lanes 0 .. S-1 of x are read; the previous
    // output in lane S does not enter the next step.
    Lanes p[S];
#pragma GCC unroll 8
    for (int j = 0; j < S; ++j)
        p[j] = c[j] * __builtin_shuffle (x, LaneIndex {} + j);
#pragma GCC unroll 4
    // Sums in pairs into p[0]. For S = 5: width 1 gives p0+p1 and p2+p3, width 2 joins those two,
    // and width 4 adds p4. The order determines the rounding, so LoadedHalves::step() has to keep
    // the same one.
    for (int width = 1; width < S; width *= 2)
#pragma GCC unroll 8
        for (int j = 0; j + width < S; j += 2 * width)
            p[j] = p[j] + p[j + width];
    return (off + in * u) + p[0];
}

// Holds a copy of the maps for the length of a block. The memcpy loads ask for no alignment, but
// every array must have eight doubles even when S + 1 is smaller.
template <int S>
struct LoadedMaps
{
    Lanes c[S], off, in;

    __attribute__ ((always_inline)) explicit LoadedMaps (const WDFAffineBlock& m) noexcept
    {
        for (int j = 0; j < S; ++j)
            __builtin_memcpy (&c[j], m.column[j], sizeof (Lanes));
        __builtin_memcpy (&off, m.offset, sizeof off);
        __builtin_memcpy (&in, m.input, sizeof in);
    }

    __attribute__ ((always_inline)) Lanes step (const Lanes& x, double u) const noexcept { return stepLanes<S> (c, off, in, x, u); }

    __attribute__ ((always_inline)) static Lanes load (const double* p) noexcept
    {
        Lanes v;
        __builtin_memcpy (&v, p, sizeof v);
        return v;
    }

    __attribute__ ((always_inline)) static void store (double* p, const Lanes& v) noexcept { __builtin_memcpy (p, &v, sizeof v); }

    template <int L>
    __attribute__ ((always_inline)) static double lane (const Lanes& x) noexcept
    {
        return x[L];
    }
};

/** A vector of eight lanes as AVX2 carries it: two halves of four, of which
    a network whose lanes 0 .. S fit in the first steps that one alone (the
    others hold nothing read). */
typedef double Half __attribute__ ((vector_size (32)));

struct Halves
{
    Half lo, hi;
};

template <int S>
struct LoadedHalves
{
    // The output sits in lane S: with S = 3 it is lo[3] and the lower half suffices, with S = 4 it
    // is already hi[0].
    static constexpr bool both = S >= 4;
    Halves c[S], off, in;

    __attribute__ ((always_inline)) explicit LoadedHalves (const WDFAffineBlock& m) noexcept
    {
        for (int j = 0; j < S; ++j)
            c[j] = load (m.column[j]);
        off = load (m.offset);
        in = load (m.input);
    }

    __attribute__ ((always_inline)) static Halves load (const double* p) noexcept
    {
        Halves h;
        __builtin_memcpy (&h.lo, p, sizeof h.lo);
        __builtin_memcpy (&h.hi, p + 4, sizeof h.hi);
        return h;
    }

    __attribute__ ((always_inline)) static void store (double* p, const Halves& h) noexcept
    {
        __builtin_memcpy (p, &h.lo, sizeof h.lo);
        __builtin_memcpy (p + 4, &h.hi, sizeof h.hi);
    }

    // Both arms of the conditional are compiled for every L, so the mask keeps each index inside
    // its half: L = 5 reads hi[1].
    template <int L>
    __attribute__ ((always_inline)) static double lane (const Halves& x) noexcept
    {
        return L < 4 ? x.lo[L & 3] : x.hi[L & 3];
    }

    /** stepLanes() over the halves: the same products and sums, lane by lane. */
    __attribute__ ((always_inline)) Halves step (const Halves& x, double u) const noexcept
    {
        Half lo[S], hi[S];
#pragma GCC unroll 8
        for (int j = 0; j < S; ++j)
        {
            const double xj = j < 4 ? x.lo[j & 3] : x.hi[j & 3];
            lo[j] = c[j].lo * xj;
            if constexpr (both)
                hi[j] = c[j].hi * xj;
        }
#pragma GCC unroll 4
        for (int width = 1; width < S; width *= 2)
#pragma GCC unroll 8
            for (int j = 0; j + width < S; j += 2 * width)
            {
                lo[j] = lo[j] + lo[j + width];
                if constexpr (both)
                    hi[j] = hi[j] + hi[j + width];
            }
        // Below four states the local hi array is never set, so the upper half of x is passed
        // through and store() writes back what load() found there. The AVX-512 form computes those
        // lanes instead, so lanes above S may differ between the two.
        Halves y;
        y.lo = (off.lo + in.lo * u) + lo[0];
        if constexpr (both)
            y.hi = (off.hi + in.hi * u) + hi[0];
        else
            y.hi = x.hi;
        return y;
    }
};

/** A network's maps as the instruction set carries them: eight lanes in one
    vector (AVX-512) or in two halves (AVX2). Each gives load, store, step
    and lane. */
template <int S, bool wide>
using MapsOf = std::conditional_t<wide, LoadedMaps<S>, LoadedHalves<S>>;

// Works in place: io[i] is read before it is overwritten, and the second network receives the
// first one's output of the same sample, without a delay.
template <int S1, int S2, bool wide>
__attribute__ ((always_inline)) inline void runCascadeStates (WDFAffineBlock::Part& first, WDFAffineBlock::Part& second, double r,
                                                              double& hx1, double& hy1, float* io, int n) noexcept
{
    using M1 = MapsOf<S1, wide>;
    using M2 = MapsOf<S2, wide>;
    double u1 = first.input, u2 = second.input, px = hx1, py = hy1;
    const float offset1 = first.offset, offset2 = second.offset;
    const M1 m1 (*first.maps);
    const M2 m2 (*second.maps);
    auto x1 = M1::load (first.x);
    auto x2 = M2::load (second.x);
    auto last1 = x1, last2 = x2;
    for (int i = 0; i < n; ++i)
    {
        // The offset is subtracted in float and the result widened afterwards; subtracting in
        // double would round differently.
        u1 = (double) (io[i] - offset1);
        last1 = x1;
        x1 = m1.step (x1, u1);
        u2 = (double) ((float) M1::template lane<S1> (x1) - offset2);
        last2 = x2;
        x2 = m2.step (x2, u2);
        const double h = (double) (float) M2::template lane<S2> (x2);
        // A constant level decays by the factor r per sample: with r = 0.5, px = py = 0 and h
        // staying at 1, the outputs are 1, 0.5, 0.25. px may be replaced only after this line has
        // used it.
        py = h - px + r * py;
        px = h;
        io[i] = (float) py;
    }
    // x and before are one sample apart, so stepping before with the stored input gives x again in
    // lanes 0 .. S.
    M1::store (first.x, x1);
    M1::store (first.before, last1);
    M2::store (second.x, x2);
    M2::store (second.before, last2);
    first.input = u1;
    second.input = u2;
    hx1 = px;
    hy1 = py;
}

// Takes u as it stands, with no input offset removed. Rounding to float affects out only; the
// states stay in double. With n = 0 the states are unchanged and before receives a copy of them.
template <int S, bool wide>
__attribute__ ((always_inline)) inline void runStates (const WDFAffineBlock& m, double* xs, double* before, const double* u,
                                                       float* out, int n) noexcept
{
    using M = MapsOf<S, wide>;
    const M maps (m);
    auto x = M::load (xs);
    auto last = x;
    for (int i = 0; i < n; ++i)
    {
        last = x;
        x = maps.step (x, u[i]);
        out[i] = (float) M::template lane<S> (x);
    }
    M::store (xs, x);
    M::store (before, last);
}

/** The forms the circuits here use: a tone stack of five states into a master network of two. */
template <bool wide>
__attribute__ ((always_inline)) inline bool cascade (WDFAffineBlock::Part& first, WDFAffineBlock::Part& second, double r,
                                                     double& x1, double& y1, float* io, int n) noexcept
{
    // The order matters: five states into two match, two into five do not. On false nothing has
    // been modified, so the caller can still process the block another way.
    if (first.maps->states == 5 && second.maps->states == 2)
    {
        runCascadeStates<5, 2, wide> (first, second, r, x1, y1, io, n);
        return true;
    }
    return false;
}

template <bool wide>
__attribute__ ((always_inline)) inline void run (const WDFAffineBlock& m, double* x, double* before, const double* u, float* out,
                                                 int n) noexcept
{
    // Turns the run-time count into a template argument. A count outside 1 .. 7 leaves x, before
    // and out untouched.
    switch (m.states)
    {
        case 1: runStates<1, wide> (m, x, before, u, out, n); break;
        case 2: runStates<2, wide> (m, x, before, u, out, n); break;
        case 3: runStates<3, wide> (m, x, before, u, out, n); break;
        case 4: runStates<4, wide> (m, x, before, u, out, n); break;
        case 5: runStates<5, wide> (m, x, before, u, out, n); break;
        case 6: runStates<6, wide> (m, x, before, u, out, n); break;
        case 7: runStates<7, wide> (m, x, before, u, out, n); break;
        default: break;
    }
}

// AVX-512F has fused multiply-adds of its own, while the avx2 target alone does not enable any, so
// allowing contraction would let the two entries round differently.
__attribute__ ((target ("avx512f,avx512dq,avx512vl,avx2"))) bool cascadeAvx512 (WDFAffineBlock::Part& first, WDFAffineBlock::Part& second,
                                                                                double r, double& x1, double& y1, float* io, int n) noexcept
{
    return cascade<true> (first, second, r, x1, y1, io, n);
}

__attribute__ ((target ("avx2"))) bool cascadeAvx2 (WDFAffineBlock::Part& first, WDFAffineBlock::Part& second, double r, double& x1,
                                                    double& y1, float* io, int n) noexcept
{
    return cascade<false> (first, second, r, x1, y1, io, n);
}

__attribute__ ((target ("avx512f,avx512dq,avx512vl,avx2"))) void runAvx512 (const WDFAffineBlock& m, double* x, double* before,
                                                                            const double* u, float* out, int n) noexcept
{
    run<true> (m, x, before, u, out, n);
}

__attribute__ ((target ("avx2"))) void runAvx2 (const WDFAffineBlock& m, double* x, double* before, const double* u, float* out,
                                                int n) noexcept
{
    run<false> (m, x, before, u, out, n);
}
} // namespace
#pragma GCC pop_options

bool WDFAffineBlock::runCascade (Part& first, Part& second, double r, double& x1, double& y1, float* io, int n) noexcept
{
    // An empty block also returns false, so false means that nothing was processed, not
    // necessarily that the pair is unsupported.
    if (first.maps == nullptr || second.maps == nullptr || n <= 0)
        return false;
    // The CPU test has to precede the call, since executing an entry built for an absent
    // instruction set would raise an illegal instruction.
    if (QNCpuFeatures::hasAvx512())
        return cascadeAvx512 (first, second, r, x1, y1, io, n);
    if (QNCpuFeatures::hasAvx2())
        return cascadeAvx2 (first, second, r, x1, y1, io, n);
    return false;
}

void WDFAffineBlock::run (double* x, double* before, const double* u, float* out, int n) const noexcept
{
    if (QNCpuFeatures::hasAvx512())
        runAvx512 (*this, x, before, u, out, n);
    else if (QNCpuFeatures::hasAvx2())
        runAvx2 (*this, x, before, u, out, n);
}
