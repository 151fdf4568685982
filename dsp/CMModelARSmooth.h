#pragma once

#include "ARSmoothed.h"
#include "CMModel.h"

class CMHKModelARSmooth;

/** The curve clipper driven by a peak envelope (attack/release) instead of
    the instantaneous level, followed by a Butterworth low-pass (order 2)
    whose frequency knobs may move. It always processes: built at or above
    0 dB (no table) it reads the curve as unity gain and only scales a level
    above full scale back to the clip level.

    Threading: as CMModel; the low-pass hands knob changes over itself. */
class CMModelARSmooth : public ARSmoothed<CMModel>
{
public:
    /** threshold (dB), attack and release (ms), low-pass frequency (Hz); the last two values are not used. */
    CMModelARSmooth (float thresholdDb, float attackMs, float releaseMs, float lowPassHz,
                     bool unusedFlag = false, float unusedValue = 0.0f);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    void processUnsmoothed (int numSamples, float* const* channels, int numChannels) override;

    /** processUnsmoothed() of two mono clippers (two bands of one channel)
        at once, their envelopes side by side in one vector: each band's
        samples and envelope bit for bit as from its own call. With a limiter,
        its processUnsmoothed() of a third mono band runs in the same loop, as
        bit for bit. Audio thread. */
    static void processUnsmoothedPair (CMModelARSmooth& first, CMModelARSmooth& second, int numSamples,
                                       float* firstSamples, float* secondSamples,
                                       CMHKModelARSmooth* limiter = nullptr, float* limitedSamples = nullptr) noexcept;

private:
    /** processUnsmoothedPair() after the tables are taken, with beside (i) run at every sample i. */
    template <class Beside>
    static void runPair (CMModelARSmooth& first, CMModelARSmooth& second, int numSamples, float* firstSamples,
                         float* secondSamples, Beside&& beside) noexcept;
    /** One or two channels: their envelopes in step, then the gains of each. */
    void processChannels (int numSamples, float* const* channels, int numChannels, float clip) noexcept;
    /** The gains of one channel's chunk from its envelope levels. */
    void applyGains (int count, float* samples, const double* levels, float clip, double floorLevel) const noexcept;
    /** The gains of whole groups of four samples; returns how many were done. */
    int applyGains4 (int count, float* samples, const double* levels, float clip, double floorLevel) const noexcept;
};
