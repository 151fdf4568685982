/*
 * The glide is evaluated in closed form, a cell at a time, and next hands the cells out in pieces
 * of any length. A ramp keeps only a pointer to its shares, so the table must outlive it.
 */
#include "QNVoiceRamp.h"

#include <algorithm>

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

void QNVoiceRamp::Shares::set (float c) noexcept
{
    if (c == coefficient)
        return;
    coefficient = c;
    const double keep = 1.0 - (double) c;
    double left = 1.0;
    for (auto& share : covered)
    {
        // For a coefficient of 0.5 the shares run 0.5, 0.75, 0.875.
        left *= keep;
        share = (float) (1.0 - left);
    }
}

void QNVoiceRamp::start (float value, float goal, const Shares& s) noexcept
{
    shares = &s;
    current = value;
    target = goal;
    holding = value == goal;
    // Marking the cell as used up drops leftovers of the previous glide.
    used = cellFrames;
}

void QNVoiceRamp::beginCell() noexcept
{
    used = 0;
    const float from = current, distance = target - current;
    const float* covered = shares->covered.data();
    int k = 0;
#if defined(__SSE2__)
    // The aligned loads and stores rely on both arrays' alignas (16) and on cellFrames being a
    // multiple of 4.
    const __m128 f = _mm_set1_ps (from), d = _mm_set1_ps (distance);
    for (; k < cellFrames; k += 4)
        _mm_store_ps (cell.data() + k, _mm_add_ps (f, _mm_mul_ps (d, _mm_load_ps (covered + k))));
#endif
    for (; k < cellFrames; ++k)
        cell[(size_t) k] = from + distance * covered[k];
    // No movement over a whole cell: rounding keeps the value where it is for good.
    if (cell[cellFrames - 1] == from)
        holding = true;
}

void QNVoiceRamp::next (float* out, int n) noexcept
{
    if (holding)
    {
        std::fill (out, out + n, current);
        return;
    }
    while (n > 0)
    {
        if (used == cellFrames)
        {
            beginCell();
            if (holding)
            {
                std::fill (out, out + n, current);
                return;
            }
        }
        // With 30 frames used and 10 wanted, this takes 2, then 8 from a new cell.
        const int take = std::min (n, cellFrames - used);
        std::copy (cell.data() + used, cell.data() + used + take, out);
        used += take;
        current = out[take - 1];
        out += take;
        n -= take;
    }
}
