#pragma once

#include <array>

/** A sixth-order Butterworth low-pass (three biquads, direct form II) for one
    or two channels, designed once at construction; its state runs on from call
    to call. Audio thread only. */
class SRCFilter
{
public:
    SRCFilter (double sampleRate, double cutoff);
    virtual ~SRCFilter() = default;

    /** Filters one channel in place. */
    virtual void process (int numSamples, float* samples);
    /** Filters two channels in place. */
    virtual void process (int numSamples, float* const* channels);
    /** Filters one value of a channel (0 or 1). */
    float processSample (int channel, float x) noexcept;

private:
    struct Biquad
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double w1[2] { 0, 0 }, w2[2] { 0, 0 };
    };
    std::array<Biquad, 3> sections;
};
