#pragma once

#include "QNEnvelopeConfig.h"
#include "QNVoiceEnvelope.h"
#include "QNVoiceRamp.h"

#include <cmath>
#include <cstdint>

class QNInstrument;
#include "QNSample.h"

/** One voice: plays one sample of the pool at a pitch with an amplitude
    envelope and the per-voice vibrato of the modulation wheel. The instrument
    renders a voice over a run of frames in which no event or clock touches it
    (renderRun); the result is the same as rendering the run one frame at a
    time with processFrame. Subclasses fetch the sample frames from memory
    (QNMemoryVoice) or from the disk stream (QNDSVoice); where the frames of a
    stretch lie in one contiguous buffer they fetch the whole stretch at once
    (fetchSpan), elsewhere the per-frame fetches serve.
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
        /** The frames before leadEnd play at leadGain times the voice's gain, which glides to 1
            over the leadFade frames after it (a product hook sets these; 1 = none). */
        float leadGain = 1.0f;
        double leadEnd = 0.0, leadFade = 0.0;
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
    /** A position whose fraction is at most this (double's epsilon) reads a whole frame. */
    static constexpr float wholeFrameEpsilon = 2.220446e-16f;

    /** Fetches the frame at a (fractional) position: a whole frame through
        getAudioSamples, between frames through resample. */
    void processFrameHelper (double position, float* left, float* right);
    /** Fetches a whole frame. */
    virtual void getAudioSamples (uint64_t frame, float* left, float* right) = 0;
    /** Interpolates between frames. */
    virtual void resample (uint64_t frame, float fraction, float* left, float* right) = 0;

    /** Renders one frame; returns whether the voice is still active (else the caller ignores the samples). */
    bool processFrame (float* left, float* right);
    /** Renders numFrames frames (at most QNInstrument::chunkFrames) into left and right, writing 0 for
        frames in which the voice is silent; the same samples and end state as numFrames calls of
        processFrame, provided nothing else changes the voice or the instrument's pitch ratios during
        the run. positions is scratch space for numFrames values. right may be null when the
        configurator renders mono voices: only left is then written, standing for both channels. */
    void renderRun (float* left, float* right, double* positions, int numFrames);
    /** Asks the cache for the frames the next run reads (a hint: the voice is not changed). Audio thread. */
    virtual void prefetchRun() const noexcept {}
    /** False only when the voice is sure to keep sounding through the next `frames` frames while
        nothing but its own rendering changes it: no end of its release (or of a decay toward
        silence) or of its sample, no pending restart, no modulation. Conservative: true whenever
        it cannot tell. The instrument lets such a voice render behind the events of a chunk. */
    bool mayEndWithin (int frames) const noexcept;
    /** Stops the voice at once; a pending restart starts the stealing note. */
    void reset();
    /** Enters the release from the current level. */
    void startRelease() noexcept { releasing = true; }
    /** Recomputes the increment from the instrument's pitch ratios. */
    void updateIncrement() noexcept { increment = currentIncrement(); }
    /** The increment that the instrument's pitch ratios give now. */
    double currentIncrement() const noexcept;

    /** The 4-point third-order optimal interpolator for 2x-oversampled audio. */
    static float interpolate (float xm1, float x0, float x1, float x2, float f) noexcept
    {
        float y;
        interpolateLanes (xm1, x0, x1, x2, f, y);
        return y;
    }

    /** interpolate() on a float, or on every lane of a vector of floats with the same
        operations in the same order. The values come and go by reference: a vector of eight
        floats may not cross by value into code built without AVX. */
    template <typename Lanes>
    __attribute__ ((always_inline)) static void interpolateLanes (const Lanes& xm1, const Lanes& x0, const Lanes& x1,
                                                                  const Lanes& x2, const Lanes& f, Lanes& y) noexcept
    {
        const Lanes z = f - 0.5f;
        const Lanes even1 = x1 + x0, odd1 = x1 - x0;
        const Lanes even2 = x2 + xm1, odd2 = x2 - xm1;
        const Lanes c0 = even1 * 0.45868970870461956f + even2 * 0.04131401926395584f;
        const Lanes c1 = odd1 * 0.48068024766578432f + odd2 * 0.17577925564495955f;
        const Lanes c2 = even1 * -0.246185007019907091f + even2 * 0.24614027139700284f;
        const Lanes c3 = odd1 * -0.36030925263849456f + odd2 * 0.10174985775982505f;
        y = ((c3 * z + c2) * z + c1) * z + c0;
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
    /** The levels of the envelope (level and attacking follow it after every frame). */
    QNVoiceEnvelope envelopeLevels;
    /** The glide of config.pickAttackRatio, for the product hooks (restarted by prepare). */
    QNVoiceRamp pickAttackRamp;

    /** The gain of a sample's decaying loop (QNSampleInfo::loopDecayDb): 1 until the voice plays the
        loop start, then falling by loopStep per frame; the voice ends once it lies under loopEndGain. */
    float loopGain = 1.0f;
    /** Per-frame factor of loopGain; 1 when the sample's loop holds its level. */
    float loopStep = 1.0f;
    /** The loop gain at which a decaying loop has faded out (-100 dB). */
    static constexpr float loopEndGain = 1.0e-5f;

    /** A process-wide rising stamp: voice ages for stealing. */
    static uint64_t nextStamp() noexcept;

protected:
    /** Releases the sample (streaming voices stop their stream). */
    virtual void releaseSample() {}

    /** Fetches the frames (right may be null: left only) at the play position and the positions after it for as long as their
        interpolation windows lie in one buffer that the voice reads directly, advancing the position
        as updateVoicePos would; stores each frame's position in positions. Stops after a frame at
        which the sample ends (sets spanEnded) or the voice has to change buffers. Returns the number
        of frames fetched: 0 when the next frame needs the per-frame fetch. Audio thread. */
    virtual int fetchSpan (float* left, float* right, double* positions, int maxFrames);

    /** The stretch fetch over frames [first, end) of a buffer whose frame `first` is base[0], with
        ch interleaved channels; stops after the frame whose advance reaches switchAt (sets
        reachedSwitch). For subclasses' fetchSpan. */
    template <int ch>
    int fetchFromBuffer (const float* base, int64_t first, int64_t end, double switchAt, float* left, float* right,
                         double* positions, int maxFrames, bool& reachedSwitch) noexcept;

    /** fetchFromBuffer for one channel held as floats or as the packed file's 16-bit values (read as
        value / 32768): four frames at a time, their positions, buffer offsets and interpolation
        together. */
    template <typename Value>
    int fetchMonoFromBuffer (const Value* base, int64_t first, int64_t end, double switchAt, float* left, float* right,
                             double* positions, int maxFrames, bool& reachedSwitch) noexcept;

    /** The position walk of the buffer fetches: calls frame (k, offset, fraction) for every frame k whose
        four frames i - 1 .. i + 2 lie in [first, end) (offset is that of frame i - 1 from base), stopping
        where the frame-by-frame walk changes buffers or ends; stores position, increment and the end
        flags back and returns the frame count. */
    template <typename Frame>
    int walkBuffer (int64_t first, int64_t end, double switchAt, double* positions, int maxFrames,
                    bool& reachedSwitch, Frame&& frame) noexcept;
    /** walkBuffer's walk in double precision, for positions or increments that planFixedWalk cannot count. */
    template <typename Frame>
    int walkInDouble (int64_t first, int64_t end, double switchAt, double* positions, int maxFrames,
                      bool& reachedSwitch, Frame&& frame) noexcept;

    /** A buffer walk in whole 2^-32 frames: the first position, the first step, the later steps, the
        frame count and how the walk ends. */
    struct FixedWalk
    {
        uint64_t start = 0, firstStep = 0, step = 0;
        int frames = 0;
        bool switched = false, ended = false;
    };
    /** Plans walkBuffer's walk in integers: its frame count and end flags come from a few divisions
        instead of tests on every frame. False when the position or an increment is not a whole number
        of 2^-32 frames or the walk would reach 2^21 frames; the walk then steps in double precision. */
    bool planFixedWalk (int64_t first, int64_t end, double switchAt, int maxFrames, FixedWalk& walk) const noexcept;

    /** Increment that follows the first frame of a run (the pitch ratios of the run). */
    double runIncrement = 0.0;
    /** The last fetched span ended the sample: the voice resets after the frame. */
    bool spanEnded = false;
    /** Applies the decaying loop's gain to frames [0, n) at their positions; returns how many frames
        sound (fewer than n when the loop faded out: the voice then ends after the last of them). */
    int applyLoopDecay (float* left, float* right, const double* positions, int n) noexcept;
};

//==============================================================================
template <int ch>
int QNVoice::fetchFromBuffer (const float* base, int64_t first, int64_t end, double switchAt, float* left,
                              float* right, double* positions, int maxFrames, bool& reachedSwitch) noexcept
{
    static_assert (ch == 1 || ch == 2);
    if constexpr (ch == 1)
        return fetchMonoFromBuffer (base, first, end, switchAt, left, right, positions, maxFrames, reachedSwitch);
    return walkBuffer (first, end, switchAt, positions, maxFrames, reachedSwitch,
                       [base, left, right] (int k, int64_t offset, float f) noexcept
                       {
                           const float* p = base + offset * ch;
                           float l, r;
                           if (std::abs (f) <= 2.220446e-16f)
                           {
                               l = p[ch];
                               r = ch == 2 ? p[ch + 1] : l;
                           }
                           else
                           {
                               l = interpolate (p[0], p[ch], p[2 * ch], p[3 * ch], f);
                               r = ch == 2 ? interpolate (p[1], p[ch + 1], p[2 * ch + 1], p[3 * ch + 1], f) : l;
                           }
                           left[k] = l;
                           if (right != nullptr)
                               right[k] = r;
                       });
}

template <typename Frame>
inline int QNVoice::walkBuffer (int64_t first, int64_t end, double switchAt, double* positions, int maxFrames,
                                bool& reachedSwitch, Frame&& frame) noexcept
{
    FixedWalk walk;
    if (planFixedWalk (first, end, switchAt, maxFrames, walk))
    {
        // Positions below 2^21 frames in whole 2^-32 frames: each one is exact in double precision,
        // and so are the fraction and the sums of the frame-by-frame walk.
        constexpr double unit = 1.0 / 4294967296.0;
        uint64_t p = walk.start;
        for (int k = 0; k < walk.frames; ++k)
        {
            const auto i = (int64_t) (p >> 32);
            const double fraction = (double) (uint32_t) p * unit;
            frame (k, i - 1 - first, (float) fraction);
            positions[k] = (double) i + fraction;
            p += k == 0 ? walk.firstStep : walk.step;
        }
        position = (double) p * unit;
        if (walk.frames > 0)
            increment = runIncrement;
        reachedSwitch = walk.switched;
        spanEnded = walk.ended;
        return walk.frames;
    }
    return walkInDouble (first, end, switchAt, positions, maxFrames, reachedSwitch, frame);
}

template <typename Frame>
inline int QNVoice::walkInDouble (int64_t first, int64_t end, double switchAt, double* positions, int maxFrames,
                                  bool& reachedSwitch, Frame&& frame) noexcept
{
    const double endPos = (double) config.endFrame;
    const bool stopsAtEnd = sample->info.useLoop == 0;
    double pos = position, inc = increment;
    const double nextInc = runIncrement;
    int k = 0;
    bool switched = false, ended = false;
    while (k < maxFrames)
    {
        // Positions are never negative and far below 2^63: the signed conversions give the same
        // frame and fraction as the unsigned ones of the per-frame path, at a fraction of their cost.
        const auto i = (int64_t) pos;
        // The four frames i - 1 .. i + 2 must lie inside the buffer.
        if (i <= first || i + 2 >= end)
            break;
        frame (k, i - 1 - first, (float) (pos - (double) i));
        positions[k] = pos;
        ++k;
        pos += inc;
        inc = nextInc;
        // As per frame: the buffer change happens before the end test.
        switched = pos >= switchAt;
        ended = stopsAtEnd && pos >= endPos;
        if (switched || ended)
            break;
    }
    position = pos;
    increment = inc;
    reachedSwitch = switched;
    spanEnded = ended;
    return k;
}
