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

    /** processUnsmoothed() of one or two channels (in distinct buffers), then
        the smoothing low-pass where it is on, settled and of one section, with
        that section's arithmetic (as the low-pass's own loop): the low-pass
        runs a chunk behind the envelopes in their loop, so that the chains
        from sample to sample overlap. The samples, the envelopes and the
        low-pass's state come out as from the two passes. Returns false,
        having done nothing, where the low-pass does not allow it. Audio thread. */
    bool processSmoothed (int numSamples, float* const* channels, int numChannels) noexcept;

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
    /** processSmoothed() of Channels channels once the low-pass is known to allow it. */
    template <int Channels>
    void runSmoothed (int numSamples, float* const* channels, QNAmpLPF& lowPass) noexcept;
    /** The gains of one chunk of up to 64 samples per channel from the channels' envelope levels. */
    void applyChunkGains (int count, float* const* channels, const double (*levels)[64], int numChannels, float clip,
                          double floorLevel) const noexcept;
    /** The gains of one channel's chunk from its envelope levels. */
    void applyGains (int count, float* samples, const double* levels, float clip, double floorLevel) const noexcept;
    /** The gains of whole groups of four samples; returns how many were done. */
    int applyGains4 (int count, float* samples, const double* levels, float clip, double floorLevel) const noexcept;
};
