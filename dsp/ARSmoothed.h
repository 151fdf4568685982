#pragma once

#include "PeakAttRelEnvelope.h"
#include "QNAmpModule.h"

#include <utility>

/** A clipper driven by a peak envelope: what the attack/release clippers
    share on top of the clipper they extend. It keeps each channel's envelope
    and its follower, and an optional Butterworth low-pass (order 2) that
    smooths the output; rate changes and resets reach both.

    Threading: as Clipper. */
template <class Clipper>
class ARSmoothed : public Clipper
{
public:
    /** The follower's attack and release (ms), whether the low-pass runs, then the clipper's own arguments. */
    template <class... ClipperArgs>
    ARSmoothed (float attackMs, float releaseMs, bool withLowPass, ClipperArgs&&... clipperArgs)
        : Clipper (std::forward<ClipperArgs> (clipperArgs)...), detector (attackMs, releaseMs), lowPassOn (withLowPass)
    {
    }

    /** The clipper's rate, the follower's and, when on, the low-pass's (which starts again from silence). */
    void setSampleRate (float rate) override
    {
        Clipper::setSampleRate (rate);
        if (lowPassOn)
        {
            lowPass.setSampleRate (rate);
            lowPass.reset();
        }
        detector.setSampleRate (rate);
    }

    /** Clears the envelopes and, when on, the low-pass. */
    void reset() override
    {
        AmpProcessor::reset();
        if (lowPassOn)
            lowPass.reset();
        envelope[0] = envelope[1] = 0.0;
    }

    QNAmpFilter* smoothingLowPass() noexcept override { return lowPassOn ? &lowPass : nullptr; }

    /** Envelope values, left and right. */
    double envelope[2] { 0.0, 0.0 };
    PeakAttRelEnvelope detector;
    bool lowPassOn;
    /** The smoothing low-pass. */
    QNAmpFilter lowPass;
    float lowPassFrequency = 0.0f;

protected:
    /** Builds the low-pass at hz for 44100 Hz (re-rated by setSampleRate). */
    void buildLowPass (float hz)
    {
        lowPassFrequency = hz;
        lowPass.createLPF (44100.0f, hz, 1.0f, 2);
    }
};
