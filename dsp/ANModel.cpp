#include "ANModel.h"

#include <cmath>

namespace
{
/** The curve over a block; a clone for AVX2 divides eight samples at a time
    (the division is exact either way, so both give the same samples). */
__attribute__ ((target_clones ("avx2", "default"))) void clipBlock (int n, float* x) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = x[i] / (1.0f + std::abs (x[i]));
}
} // namespace

void ANModel::process (int n, float* x)
{
    clipBlock (n, x);
}

void ANModel::process (int n, float* const* channels)
{
    process (n, channels[0]);
    process (n, channels[1]);
}
