#include "WDFAffineBlock.h"

#include "QNCpuFeatures.h"

#include <immintrin.h>

bool WDFAffineBlock::available() noexcept
{
    return QNCpuFeatures::hasAvx512();
}

// No multiply-add may be fused here: each lane keeps its row's separate
// products and sums.
#pragma GCC push_options
#pragma GCC target ("avx512f,avx512dq,avx512vl,avx2")
#pragma GCC optimize ("fp-contract=off")
namespace
{
typedef double Lanes __attribute__ ((vector_size (64)));
typedef long long LaneIndex __attribute__ ((vector_size (64)));

/** One sample of a network's maps: the next states, and the output in lane S. */
template <int S>
__attribute__ ((always_inline)) inline Lanes stepLanes (const Lanes (&c)[S], Lanes off, Lanes in, Lanes x, double u) noexcept
{
    Lanes p[S];
#pragma GCC unroll 8
    for (int j = 0; j < S; ++j)
        p[j] = c[j] * __builtin_shuffle (x, LaneIndex {} + j);
#pragma GCC unroll 4
    for (int width = 1; width < S; width *= 2)
#pragma GCC unroll 8
        for (int j = 0; j + width < S; j += 2 * width)
            p[j] = p[j] + p[j + width];
    return (off + in * u) + p[0];
}

template <int S>
struct LoadedMaps
{
    Lanes c[S], off, in;

    explicit LoadedMaps (const WDFAffineBlock& m) noexcept
    {
        for (int j = 0; j < S; ++j)
            __builtin_memcpy (&c[j], m.column[j], sizeof (Lanes));
        __builtin_memcpy (&off, m.offset, sizeof off);
        __builtin_memcpy (&in, m.input, sizeof in);
    }
};

template <int S1, int S2>
void runCascadeStates (WDFAffineBlock::Part& first, WDFAffineBlock::Part& second, double r, double& hx1, double& hy1,
                       float* io, int n) noexcept
{
    const LoadedMaps<S1> m1 (*first.maps);
    const LoadedMaps<S2> m2 (*second.maps);
    Lanes x1, x2;
    __builtin_memcpy (&x1, first.x, sizeof x1);
    __builtin_memcpy (&x2, second.x, sizeof x2);
    Lanes last1 = x1, last2 = x2;
    double u1 = first.input, u2 = second.input, px = hx1, py = hy1;
    const float offset1 = first.offset, offset2 = second.offset;
    for (int i = 0; i < n; ++i)
    {
        u1 = (double) (io[i] - offset1);
        last1 = x1;
        x1 = stepLanes<S1> (m1.c, m1.off, m1.in, x1, u1);
        u2 = (double) ((float) x1[S1] - offset2);
        last2 = x2;
        x2 = stepLanes<S2> (m2.c, m2.off, m2.in, x2, u2);
        const double h = (double) (float) x2[S2];
        py = h - px + r * py;
        px = h;
        io[i] = (float) py;
    }
    __builtin_memcpy (first.x, &x1, sizeof x1);
    __builtin_memcpy (first.before, &last1, sizeof last1);
    __builtin_memcpy (second.x, &x2, sizeof x2);
    __builtin_memcpy (second.before, &last2, sizeof last2);
    first.input = u1;
    second.input = u2;
    hx1 = px;
    hy1 = py;
}

template <int S>
void runStates (const WDFAffineBlock& m, double* xs, double* before, const double* u, float* out, int n) noexcept
{
    const LoadedMaps<S> maps (m);
    Lanes x;
    __builtin_memcpy (&x, xs, sizeof x);
    Lanes last = x;
    for (int i = 0; i < n; ++i)
    {
        last = x;
        x = stepLanes<S> (maps.c, maps.off, maps.in, x, u[i]);
        out[i] = (float) x[S];
    }
    __builtin_memcpy (xs, &x, sizeof x);
    __builtin_memcpy (before, &last, sizeof last);
}
} // namespace
#pragma GCC pop_options

bool WDFAffineBlock::runCascade (Part& first, Part& second, double r, double& x1, double& y1, float* io, int n) noexcept
{
    if (first.maps == nullptr || second.maps == nullptr || n <= 0)
        return false;
    // The forms the circuits here use: a tone stack of five states into a master network of two.
    if (first.maps->states == 5 && second.maps->states == 2)
    {
        runCascadeStates<5, 2> (first, second, r, x1, y1, io, n);
        return true;
    }
    return false;
}

void WDFAffineBlock::run (double* x, double* before, const double* u, float* out, int n) const noexcept
{
    switch (states)
    {
        case 1: runStates<1> (*this, x, before, u, out, n); break;
        case 2: runStates<2> (*this, x, before, u, out, n); break;
        case 3: runStates<3> (*this, x, before, u, out, n); break;
        case 4: runStates<4> (*this, x, before, u, out, n); break;
        case 5: runStates<5> (*this, x, before, u, out, n); break;
        case 6: runStates<6> (*this, x, before, u, out, n); break;
        case 7: runStates<7> (*this, x, before, u, out, n); break;
        default: break;
    }
}
