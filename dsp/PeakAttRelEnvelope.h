#pragma once

#include <cmath>

/** Attack and release coefficients of the smoothed clippers: each time
    constant t (ms) gives the one-pole coefficient 1 - exp(-2200 / (t x rate)).
    It follows no signal itself; the clipper reads the two coefficients.

    Threading: set up at construction and at preparation time. */
class PeakAttRelEnvelope
{
public:
    /** One time constant with its rate and coefficient. */
    struct Detector
    {
        double rate = 44100.0;
        double timeMs = 1.0;
        double coefficient = 0.0;

        void update() noexcept
        {
            const double denominator = timeMs * rate;
            coefficient = denominator > 0.0 ? 1.0 - std::exp (-2200.0 / denominator) : 1.0;
        }
    };

    PeakAttRelEnvelope (double attackMs, double releaseMs) noexcept
    {
        attack.timeMs = attackMs;
        release.timeMs = releaseMs;
        attack.update();
        release.update();
    }

    void setAttack (double ms) noexcept { attack.timeMs = ms; attack.update(); }
    void setRelease (double ms) noexcept { release.timeMs = ms; release.update(); }
    void setSampleRate (double rate) noexcept
    {
        attack.rate = release.rate = rate;
        attack.update();
        release.update();
    }

    double attackCoefficient() const noexcept { return attack.coefficient; }
    double releaseCoefficient() const noexcept { return release.coefficient; }

    Detector attack, release;
};
