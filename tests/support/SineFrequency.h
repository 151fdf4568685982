#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

/** Frequency of a sine from its rising zero crossings between frames from
    and to (each crossing placed by linear interpolation); 0 when fewer than
    two crossings fall in the range. */
inline double sineFrequency (const std::vector<float>& x, double rate, size_t from, size_t to)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, x.size()); ++i)
        if (x[i - 1] <= 0.0f && x[i] > 0.0f)
        {
            const double t = (double) (i - 1) + (double) (-x[i - 1]) / (double) (x[i] - x[i - 1]);
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    return crossings > 0 ? rate * crossings / (last - first) : 0.0;
}
