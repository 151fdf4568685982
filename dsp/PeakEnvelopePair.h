#pragma once

#include <cstdint>

/** Two peak envelopes stepped in one vector (the left and right channel, or
    two bands of one channel, each lane with its own coefficients): e rises
    toward |x| by the attack share of the difference when |x| is above it,
    else falls by the release share, with the operations of the
    sample-by-sample form and without branches. */
struct PeakEnvelopePair
{
    typedef double Pair __attribute__ ((vector_size (16)));
    typedef std::int64_t Mask __attribute__ ((vector_size (16)));

    /** Both lanes with the same coefficients. */
    PeakEnvelopePair (double attackCoefficient, double releaseCoefficient) noexcept
        : PeakEnvelopePair (Pair { attackCoefficient, attackCoefficient }, Pair { releaseCoefficient, releaseCoefficient })
    {
    }

    /** Each lane with its own coefficients. */
    PeakEnvelopePair (Pair attackCoefficients, Pair releaseCoefficients) noexcept
        : attack (attackCoefficients),
          keepAttack (Pair { 1.0, 1.0 } - attackCoefficients),
          keepRelease (Pair { 1.0, 1.0 } - releaseCoefficients)
    {
    }

    /** |first|, |second| as doubles. */
    static Pair magnitude (float first, float second) noexcept
    {
        return (Pair) ((Mask) Pair { (double) first, (double) second } & (Mask { 0, 0 } + 0x7fffffffffffffffLL));
    }

    Pair step (Pair e, Pair m) const noexcept
    {
        const Mask rising = m > e;
        const Pair up = e * keepAttack + m * attack, down = e * keepRelease;
        return (Pair) ((rising & (Mask) up) | (~rising & (Mask) down));
    }

    /** Steps both envelopes from e over count samples of two signals, keeping every value. */
    Pair follow (Pair e, const float* first, const float* second, double* firstLevels, double* secondLevels,
                 int count) const noexcept
    {
        return follow (e, first, second, firstLevels, secondLevels, count, [] (int) {});
    }

    /** As follow() above, with beside (i) called at every sample i: other work
        whose chain from sample to sample then overlaps these envelopes'. */
    template <class Beside>
    Pair follow (Pair e, const float* first, const float* second, double* firstLevels, double* secondLevels,
                 int count, Beside&& beside) const noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            e = step (e, magnitude (first[i], second[i]));
            firstLevels[i] = e[0];
            secondLevels[i] = e[1];
            beside (i);
        }
        return e;
    }

    Pair attack, keepAttack, keepRelease;
};
