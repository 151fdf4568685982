#include "ANModel.h"
#include "QNCpuFeatures.h"

#include <cmath>

namespace
{
/** The curve over a block. A build for AVX2 divides eight samples at a time
    (the division is exact either way, so both give the same samples). It is
    chosen at run time by a plain test, not by an indirect function: those
    are resolved while the program is still being loaded, before a
    sanitizer's run-time is ready for the instrumented resolver. */
void clipBlock (int n, float* x) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = x[i] / (1.0f + std::abs (x[i]));
}

__attribute__ ((target ("avx2"))) void clipBlockAvx2 (int n, float* x) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = x[i] / (1.0f + std::abs (x[i]));
}
} // namespace

void ANModel::process (int n, float* x)
{
    if (QNCpuFeatures::hasAvx2())
        clipBlockAvx2 (n, x);
    else
        clipBlock (n, x);
}

void ANModel::process (int n, float* const* channels)
{
    process (n, channels[0]);
    process (n, channels[1]);
}
