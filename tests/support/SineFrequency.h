#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

/** Frequency of a sine from its rising zero crossings between frames from
    and to (each crossing placed by linear interpolation); 0 when fewer than
    two crossings fall in the range. Frames: anything with size() and an
    index operator that reads a sample as float. */
template <typename Frames>
double sineFrequency (const Frames& x, double rate, size_t from = 0, size_t to = std::numeric_limits<size_t>::max())
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, (size_t) x.size()); ++i)
    {
        const float a = x[i - 1], b = x[i];
        if (a <= 0.0f && b > 0.0f)
        {
            const double t = (double) (i - 1) + (double) (-a) / (double) (b - a);
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    }
    return crossings > 0 ? rate * crossings / (last - first) : 0.0;
}

/** The same over count samples from a pointer. */
inline double sineFrequency (const float* samples, size_t count, double rate)
{
    struct Run
    {
        const float* p;
        size_t n;
        size_t size() const { return n; }
        float operator[] (size_t i) const { return p[i]; }
    };
    return sineFrequency (Run { samples, count }, rate);
}
