#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

/** The level of a mono render around one legato move (a hammer-on, pull-off or
    slide at `at` seconds into a note that sounds from `since`), in dB of 10 ms
    RMS windows.

    - before: the level just before the move (the 10 ms from at - 20 ms);
    - decay: the continued note's own decay, dB per second (0 or less): a line
      fitted through its 10 ms levels over the last stretch before the move, at
      most 0.2 s and no earlier than halfway from `since`, long enough to
      measure the decay rather than the string's beating;
    - most: the loudest step in the 150 ms after the move, leaving out the steps
      over a hammer-on's tap (a click of a few frames around the largest sample
      of the move's first 50 ms): the sustained note's level;
    - least: the quietest step there;
    - dip: the deepest fall of a step there under the decay line. */
struct LegatoLevels
{
    double before = 0.0, decay = 0.0, most = -300.0, least = 300.0, dip = 300.0;

    /** 10 ms RMS level in dB from `from` seconds. */
    static double levelDb (const std::vector<float>& x, int rate, double from)
    {
        const auto a = (size_t) (from * rate);
        const auto n = (size_t) (rate / 100);
        double e = 0.0;
        for (size_t i = a; i < std::min (x.size(), a + n); ++i)
            e += (double) x[i] * x[i];
        return 10.0 * std::log10 (e / (double) n + 1.0e-30);
    }

    static LegatoLevels measure (const std::vector<float>& x, int rate, double at, double since)
    {
        LegatoLevels m;
        m.before = levelDb (x, rate, at - 0.02);
        {
            double n = 0.0, mt = 0.0, ml = 0.0, stt = 0.0, stl = 0.0;
            const double first = at - std::min (0.2, 0.5 * (at - since));
            for (double t = first; t + 0.01 <= at - 0.01 + 1.0e-9; t += 0.005)
                n += 1.0, mt += t, ml += levelDb (x, rate, t);
            mt /= n, ml /= n;
            for (double t = first; t + 0.01 <= at - 0.01 + 1.0e-9; t += 0.005)
                stt += (t - mt) * (t - mt), stl += (t - mt) * (levelDb (x, rate, t) - ml);
            m.decay = std::min (0.0, stl / stt);
        }
        auto loudest = (size_t) (at * rate);
        for (auto i = loudest; i < std::min (x.size(), (size_t) ((at + 0.05) * rate)); ++i)
            if (std::abs (x[i]) > std::abs (x[loudest]))
                loudest = i;
        const double tap = (double) loudest / rate;
        for (double t = at; t < at + 0.15; t += 0.005)
        {
            const double l = levelDb (x, rate, t);
            if (t + 0.01 <= tap - 0.001 || t >= tap + 0.005)
                m.most = std::max (m.most, l);
            m.least = std::min (m.least, l);
            m.dip = std::min (m.dip, l - (m.before + m.decay * (t - (at - 0.02))));
        }
        return m;
    }
};
