#pragma once

#include "SRC.h"
#include "SRCFilter.h"

#include <memory>

/** Converts by any ratio with 4-point interpolation, for host rates that have
    no fixed-ratio chain; when it lowers the rate, a low-pass below the new
    Nyquist frequency runs on its input first. Audio thread only. */
class GenericRateSRC : public SRC
{
public:
    GenericRateSRC (double inputRate, double outputRate);

    void interpolate (const float* in, int numIn, float* out, int numOut) override;
    void interpolate (const float** in, int numIn, float** out, int numOut) override;
    int getExpectedInputNumber (int numOut) const override;

private:
    void consume (int channel, float x) noexcept;

    /** Input frames per output frame. */
    double step;
    /** Position of the next output after the second-newest input, in input frames. */
    double frac = 1.0;
    float history[2][4] {};
    std::unique_ptr<SRCFilter> antiAlias;
};
