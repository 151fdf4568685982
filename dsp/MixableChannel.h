#pragma once

#include "MixableChannelGain.h"
#include "QNAmpModule.h"
#include "QNOneWayFade.h"

#include <array>
#include <atomic>

/** Common part of the amplifier stage's mixer channels: the channel's own
    two 512-sample buffers, its volume, and the fades that switch it on
    (linear, 0.1 s) and off (0 dB down to -180 dB, 0.1 s).

    The stage calls preprocess() with the channel's input for a chunk, which
    runs the channel's own processing (doProcess) into the buffers, and later
    process(), which adds the result to the stage's output. A channel that is
    off and whose fade-out has ended adds nothing and leaves its buffers alone.

    Threading: setChannelOn() and the volume on the thread that owns the
    settings (flags and positions are atomics); preprocess(), process() and
    reset() on the audio thread; setSampleRate() at preparation time. */
class MixableChannel : public AmpProcessor,
                       public MixableChannelGain
{
public:
    static constexpr int bufferSize = 512;

    MixableChannel();

    /** Takes this chunk's input (n <= 512 samples, two channels). */
    void preprocess (int numSamples, const float* const* input) noexcept;
    /** Adds the left buffer to one channel. */
    void process (int numSamples, float* samples) override;
    /** Adds both buffers to out. */
    void process (int numSamples, float* const* out) override;
    /** Re-rates the fades and the volume ramp (the volume jumps to its target). */
    void setSampleRate (float rate) override;
    /** Stops a running fade-out. */
    void reset() override;

    /** Switches on (fade-in from the start) or off (fade-out from the start); the current state does nothing. */
    virtual void setChannelOn (bool on) noexcept;
    bool isChannelOn() const noexcept { return channelOn.load(); }

    /** The channel's own processing of its two buffers. */
    virtual void doProcess (int numSamples, float* const* buffers) { juce::ignoreUnused (numSamples, buffers); }

    QNFadeOut fadeOut { 0.1f, Decibel };
    QNFadeIn fadeIn { 0.1f, Linear };
    std::atomic<bool> channelOn { false };
    std::array<float, bufferSize> bufferLeft {}, bufferRight {};
    /** True while the channel has something to add. */
    bool hasOutput = false;
    /** The channel has processed audio (audio thread). */
    bool sounded = false;

protected:
    float* buffers[2] = { bufferLeft.data(), bufferRight.data() };
};
