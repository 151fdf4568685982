#pragma once

#include <vector>

/** Four-times up- and down-sampling through two cascaded half-band polyphase
    IIR stages (first-order allpass sections on a direct and a delayed path)
    in maximum quality: the designs of JUCE's polyphase IIR oversampler with
    those settings, taken from juce::dsp::FilterDesign, and its arithmetic per
    sample, including the flush of tiny filter states after every call. The
    direct and delayed paths of both channels run side by side in one vector,
    so the output of a channel equals JUCE's for that channel.

    Threading: construction allocates; reset(), processUp() and processDown()
    on the audio thread, allocation-free. */
class QNPolyphaseOversampler
{
public:
    /** Rate factor. */
    static constexpr int factor = 4;
    /** Most allpass sections per path that a stage holds. */
    static constexpr int maxSections = 16;

    /** Buffers for blocks of up to maxBlockSize base-rate samples, two channels. */
    explicit QNPolyphaseOversampler (int maxBlockSize);

    /** Clears the filter states and the buffers. */
    void reset() noexcept;
    /** Upsamples n base-rate samples (n <= the maximum block) of one or two
        channels; returns the channels' 4 n samples at the high rate. */
    float* const* processUp (const float* const* channels, int numChannels, int n) noexcept;
    /** Downsamples the 4 n high-rate samples into n samples of the channels. */
    void processDown (float* const* channels, int numChannels, int n) noexcept;

    /** Allpass sections of the direct and delayed paths of one filter. */
    struct Paths
    {
        /** Sections on the direct path and on the delayed path (one fewer or as many). */
        int direct = 0, delayed = 0;
        /** Per section, the lanes' coefficients: direct left, delayed left, direct right, delayed right. */
        alignas (16) float alpha[maxSections][4] {};
        /** Per section, the lanes' filter states, in the same lane order. */
        alignas (16) float state[maxSections][4] {};

        /** Designs the half-band filter for a transition width and a stop-band level. */
        void design (float normalisedTransitionWidth, float stopbandDb);
    };

    /** One half-band stage: its up and down filters, the down path's one-sample delay and its output buffer. */
    struct Stage
    {
        Paths up, down;
        float delayDown[2] {};
        std::vector<float> buffer[2];
    };

private:
    Stage stages[2];
    float* highRate[2] = { nullptr, nullptr };
    int maxBlock;
};
