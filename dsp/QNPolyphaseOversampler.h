#pragma once

#include <vector>

/** Up- and down-sampling by a power of two through cascaded half-band
    polyphase IIR stages (first-order allpass sections on a direct and a
    delayed path): the designs of JUCE's polyphase IIR oversampler, taken
    from juce::dsp::FilterDesign, and its arithmetic per sample, including the
    flush of tiny filter states after every call. The direct and delayed paths
    of both channels run side by side in one vector, so the output of a
    channel equals that of a juce::dsp::Oversampling holding the same stages.

    By default two stages of JUCE's maximum quality: four times the rate.

    A design may ask for the short recursion instead (Design::withShortRecursion):
    each section computed as y = (a x[n] + x[n-1]) - a y[n-1] with fused
    multiply-adds, which leaves one operation between a section's output and
    its next one, and the first half of the sections of every path side by
    side with the last half, eight samples behind; one channel through a
    filter of two to four sections per path runs every section in lanes of
    its own instead, each section eight samples behind the one before it, so
    that a step is one section's operations. Its output equals the exact
    form's within float rounding, not bit for bit; it needs AVX2 and FMA and
    runs the exact form without them. processDown() of one channel in the
    short recursion leaves its high-rate buffers holding other values.

    One or two channels through two stages in the exact form run both stages in
    one loop each way, the lower stage a sample behind the higher one, so that
    their recursions overlap: the same samples, but the buffer between the
    stages is left as it was.

    Threading: construction allocates; reset(), processUp() and processDown()
    on the audio thread, allocation-free. */
class QNPolyphaseOversampler
{
public:
    /** Most allpass sections per path that a stage holds. */
    static constexpr int maxSections = 16;
    /** Most half-band stages in one cascade (eight times the rate). */
    static constexpr int maxStages = 3;

    /** The filters of one half-band stage: transition widths as fractions of
        the stage's higher rate, stop-band levels in dB, going up and going down. */
    struct StageDesign
    {
        float widthUp = 0.1f, stopbandUp = -90.0f, widthDown = 0.12f, stopbandDown = -75.0f;
    };

    /** A cascade of half-band stages, the first one nearest the base rate. */
    struct Design
    {
        StageDesign stages[maxStages] {};
        int numStages = 0;
        /** The short recursion (see the class) instead of JUCE's arithmetic. */
        bool shortRecursion = false;

        /** The stages juce::dsp::Oversampling makes for a factor of 2^count in
            maximum quality (count clamped to 1..maxStages). */
        static Design maximumQuality (int count) noexcept;
        /** This cascade with one more stage at its high-rate end (ignored when full). */
        Design then (StageDesign next) const noexcept;
        /** This cascade in the short recursion. */
        Design withShortRecursion() const noexcept;
        /** Rate factor: 2^numStages. */
        int factor() const noexcept { return 1 << numStages; }
    };

    /** Buffers for blocks of up to maxBlockSize base-rate samples, two channels. */
    explicit QNPolyphaseOversampler (int maxBlockSize, const Design& design = Design::maximumQuality (2));

    /** Rate factor of the cascade. */
    int getFactor() const noexcept { return factor; }

    /** Clears the filter states and the buffers. */
    void reset() noexcept;
    /** Upsamples n base-rate samples (n <= the maximum block) of one or two
        channels; returns the channels' factor * n samples at the high rate. */
    float* const* processUp (const float* const* channels, int numChannels, int n) noexcept;
    /** Downsamples the factor * n high-rate samples into n samples of the channels. */
    void processDown (float* const* channels, int numChannels, int n) noexcept;
    /** Gives channel `to` the filter states of channel `from` (0 or 1 each): from
        here on it runs as that channel would. */
    void copyChannel (int from, int to) noexcept;

    /** Allpass sections of the direct and delayed paths of one filter. */
    struct Paths
    {
        /** Sections on the direct path and on the delayed path (one fewer or as many). */
        int direct = 0, delayed = 0;
        /** Per section, the lanes' coefficients: direct left, delayed left, direct right, delayed right. */
        alignas (16) float alpha[maxSections][4] {};
        /** Per section, the lanes' filter states, in the same lane order; in
            the short recursion the sections' last outputs. */
        alignas (16) float state[maxSections][4] {};
        /** Per section, the lanes' last inputs (the short recursion only). */
        alignas (16) float input[maxSections][4] {};

        /** Designs the half-band filter for a transition width and a stop-band level. */
        void design (float normalisedTransitionWidth, float stopbandDb);
    };

    /** One half-band stage: its up and down filters, the down path's one-sample
        delay and its output buffer (the stage's higher rate). */
    struct Stage
    {
        Paths up, down;
        float delayDown[2] {};
        std::vector<float> buffer[2];
    };

private:
    /** One or two channels through both stages of a two-stage cascade in one loop
        each way (exact form, two to four sections per path): false, and nothing
        done, for other section counts. */
    bool upTwoStages (const float* const* in, bool stereo, int n) noexcept;
    bool downTwoStages (float* const* out, bool stereo, int n) noexcept;

    Stage stages[maxStages];
    int numStages = 0;
    int factor = 1;
    /** The design's short recursion, where the processor runs it. */
    bool shortRecursion = false;
    /** AVX-512 runs: the spread passes of one channel take its registers. */
    bool wideRegisters = false;
    /** AVX runs: the two-stage passes take its three-operand encoding. */
    bool threeOperand = false;
    float* highRate[2] = { nullptr, nullptr };
    int maxBlock;
};
