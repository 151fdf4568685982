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

template <int S>
void runStates (const WDFAffineBlock& m, double* xs, double* before, const double* u, float* out, int n) noexcept
{
    Lanes c[S], x, off, in;
    for (int j = 0; j < S; ++j)
        __builtin_memcpy (&c[j], m.column[j], sizeof (Lanes));
    __builtin_memcpy (&off, m.offset, sizeof off);
    __builtin_memcpy (&in, m.input, sizeof in);
    __builtin_memcpy (&x, xs, sizeof x);
    Lanes last = x;
    for (int i = 0; i < n; ++i)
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
        last = x;
        x = (off + in * u[i]) + p[0];
        out[i] = (float) x[S];
    }
    __builtin_memcpy (xs, &x, sizeof x);
    __builtin_memcpy (before, &last, sizeof last);
}
} // namespace
#pragma GCC pop_options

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
