#pragma once

#include "QNEnvelopeConfig.h"

#include <cstdint>

class QNInstrument;
class QNSample;

/** One voice: plays one sample of the pool at a pitch with an amplitude
    envelope and the per-voice vibrato of the modulation wheel, one frame at a
    time for the instrument's loop. Subclasses fetch the sample frames from
    memory (QNMemoryVoice) or from the disk stream (QNDSVoice).
    Threading: everything runs on the audio thread; the constructor and the
    destructor run where the voices are built (while processing is suspended).
    Live envelope changes (hold pedal) write the release coefficient from the
    dispatching thread, as plain float stores. */
class QNVoice
{
public:
    /** Told when a voice stops. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The voice has stopped (its sample is released). */
        virtual void onVoiceReset (QNVoice* voice) = 0;
    };

    /** Per-note start data, built by the allocator, adjusted by the product hooks. */
    struct VoiceConfig
    {
        int note = 0;
        /** Velocity 0 to 127; prepare replaces it by the velocity gain. */
        float velocity = 0.0f;
        int capoOffset = 0;
        /** Frame of the sample at which playback starts. */
        double startOffset = 0.0;
        bool followsBend = false;
        bool followsMod = false;
        bool chokable = true;
        float pickAttackRatio = 1.0f;
        /** Frames of the sample (set by prepare). */
        uint64_t endFrame = 0;
        /** End of the preloaded head (set by prepare). */
        uint64_t headEnd = 0;
    };

    /** A linear smoother: current value, target, remaining steps, step size. */
    struct LinearSmoother
    {
        float current = 0.0f, target = 0.0f;
        int remaining = 0;
        float step = 0.0f;
        int rampFrames = 0;

        /** Sets a new target reached after rampFrames frames (at once when 0). */
        void setTarget (float t) noexcept;
        /** The next value. */
        float next() noexcept;
    };

    /** Per-voice modulation-wheel state. */
    struct VoiceModState
    {
        bool autoMode = true;
        float attackMs = 0.0f;
        int rate = 44100;
        int fadeFrames = 0, fadeCount = 0;
        double twoPi = 6.283185307179586;
        double lfoHz = 6.6666665;
        double phase = 0.0;
        double sampleRate = 44100.0;
        double phaseInc = 0.0;
        bool enabled = false;
        double fade = 0.0;
        LinearSmoother rateSmoother, pitchDepthSmoother, gainDepthSmoother;
        float rateHz = 6.6666665f, delayMs = 0.0f, holdMs = 0.0f, decayMs = 0.0f, sustainAmount = 0.0f;
        float decayCoef = 0.0f;
        float gainAmount = 0.0f, pitchAmount = 0.0f, currentRate = 0.0f;
        float steadyGain = 0.0f, steadyPitch = 0.0f, steadyRate = 0.0f;
        float gainOut = 1.0f, pitchOut = 1.0f, rateScale = 0.98f;
        float gainDepth = 6.0f, pitchDepth = 1.0f;
        int delayFrames = 0, frameCount = 0, fadeEnd = 0, holdEnd = 0;
        QNInstrument* instrument = nullptr;
        float wheel = 0.0f, wheelTarget = 0.0f;

        /** Sets the rates that depend on the engine rate. */
        void setEngineRate (double r) noexcept;
        /** Runs the modulation stage for one frame. */
        void process() noexcept;
    };

    QNVoice (QNInstrument* instrument, Listener* listener);
    virtual ~QNVoice() = default;

    /** Starts the voice; false (nothing changed) when sample is null or the voice is active. */
    virtual bool prepare (QNSample* sample, VoiceConfig& config, QNEnvelopeConfig& envelope, int layerKind,
                          int complementIndex);
    /** Advances the play position by the increment. */
    virtual void updateVoicePos();
    /** Fetches the frame at a (fractional) position. */
    virtual void processFrameHelper (double position, float* left, float* right) = 0;
    /** Fetches a whole frame. */
    virtual void getAudioSamples (uint64_t frame, float* left, float* right) = 0;
    /** Interpolates between frames. */
    virtual void resample (uint64_t frame, float fraction, float* left, float* right) = 0;

    /** Renders one frame; returns whether the voice is still active (else the caller ignores the samples). */
    bool processFrame (float* left, float* right);
    /** Stops the voice at once; a pending restart starts the stealing note. */
    void reset();
    /** Enters the release from the current level. */
    void startRelease() noexcept { releasing = true; }
    /** Recomputes the increment from the instrument's pitch ratios. */
    void updateIncrement() noexcept;

    /** The 4-point third-order optimal interpolator for 2x-oversampled audio. */
    static float interpolate (float xm1, float x0, float x1, float x2, float f) noexcept
    {
        const float z = f - 0.5f;
        const float even1 = x1 + x0, odd1 = x1 - x0;
        const float even2 = x2 + xm1, odd2 = x2 - xm1;
        const float c0 = even1 * 0.45868970870461956f + even2 * 0.04131401926395584f;
        const float c1 = odd1 * 0.48068024766578432f + odd2 * 0.17577925564495955f;
        const float c2 = even1 * -0.246185007019907091f + even2 * 0.24614027139700284f;
        const float c3 = odd1 * -0.36030925263849456f + odd2 * 0.10174985775982505f;
        return ((c3 * z + c2) * z + c1) * z + c0;
    }

    bool active = false;
    double rateRatio = 1.0;
    double position = 0.0;
    double increment = 0.0;
    uint64_t startStamp = 0;
    float tuneRatio = 1.0f;
    int layerKind = 0;
    int complementIndex = 0;
    bool choked = false;
    QNInstrument* instrument = nullptr;
    QNSample* sample = nullptr;
    VoiceConfig config;
    float level = 0.0f;
    bool releasing = false;
    bool attacking = true;
    QNEnvelopeConfig envelope;
    Listener* listener = nullptr;
    bool pendingRestart = false;
    QNSample* pendingSample = nullptr;
    VoiceConfig pendingConfig;
    QNEnvelopeConfig pendingEnvelope;
    int pendingLayerKind = 0, pendingComplementIndex = 0;
    uint64_t stealStamp = 0;
    VoiceModState modState;

    /** A process-wide rising stamp: voice ages for stealing. */
    static uint64_t nextStamp() noexcept;

protected:
    /** Releases the sample (streaming voices stop their stream). */
    virtual void releaseSample() {}
};
