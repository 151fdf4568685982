#pragma once

#include "FadeTable.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

/** Kind of a fade table: a straight line, or a line in decibels (-180 dB to 0 dB). */
enum FadeType : int
{
    Linear = 0,
    Decibel = 1
};

/** Common part of the fade tables: the running position, the table length and
    the fade time at a sample rate.

    A fade is started by its owner with start() (position 0) and runs while
    position >= 0; the processing calls of the subclasses advance it and set it
    to -1 at the end.

    Threading: tables are (re)built by the constructor and setSampleRate(),
    which allocate (or share a table another fade made) and belong to preparation time (never while the audio thread
    processes the same fade). The position is atomic, so an owner may start a
    fade from another thread than the one that processes it. */
class QNFade
{
public:
    /** Builds a fade of the given kind, 0.1 s long at 44100 Hz (4410 samples). */
    explicit QNFade (FadeType fadeType) noexcept : type (fadeType) {}
    virtual ~QNFade() = default;

    /** Rebuilds the tables for a rate: length = rate x time, at least 2 samples
        (shorter fades, for example at absurdly low rates, are clamped rather than
        refused). The position is kept. */
    virtual void setSampleRate (float rate) = 0;

    /** Sets another fade time in seconds and rebuilds the tables at the current rate. */
    void setTime (float seconds);

    /** Starts (or restarts) the fade at its first table entry. */
    void start() noexcept { position.store (0); }
    /** Stops a running fade. */
    void stop() noexcept { position.store (-1); }
    /** True while a fade runs. */
    bool isRunning() const noexcept { return position.load() >= 0; }

    /** Sample index into the tables of the running fade, -1 when none runs. */
    std::atomic<int> position { -1 };
    /** Table length in samples. */
    int length = 4410;
    /** Fade time in seconds. */
    float time = 0.1f;
    /** Rate the tables are built for. */
    float sampleRate = 44100.0f;
    /** Table kind. */
    FadeType type;

    /** Shortest table that the formulas allow. */
    static constexpr int minimumLength = 2;
    /** Longest table (about 95 s at 44100 Hz); longer fades are clamped. */
    static constexpr int maximumLength = 1 << 22;

    /** Table length for a rate and a time, clamped into minimumLength..maximumLength. */
    static int lengthFor (float rate, float seconds) noexcept;
    /** Fills a table of the kind: a fade-in (entries from silence to unity) when
        rising, else a fade-out (from unity to silence). */
    static void fillFade (std::vector<float>& table, int n, FadeType kind, bool rising);

protected:
    /** Stores a new rate and recomputes length when the rate changed. */
    void updateLengthForRate (float rate) noexcept;
    /** Number of samples of an n-sample call that still fall inside the fade, from the current position. */
    int samplesLeftInFade (int n) const noexcept;
    /** Multiplies up to two channels of the block by the table from the position and
        moves the fade on; what follows the fade's end is cleared when clearAfterEnd is
        set, else left as it is. A call of no samples changes nothing. */
    void applyTable (const FadeTable& table, juce::dsp::AudioBlock<float>& block, int n,
                     bool clearAfterEnd) noexcept;
};

/** A crossfade from an old signal to a new one: two tables, fadeIn for the new
    signal and fadeOut for the old one.

    Threading: process() and processMono() run on the audio thread and only
    while a fade runs; see QNFade for the rest. */
class QNCrossFade : public QNFade
{
public:
    /** Builds both tables for 4410 samples (0.1 s at 44100 Hz); the time argument is not used. */
    QNCrossFade (float time, FadeType type);

    void setSampleRate (float rate) override;

    /** Stereo crossfade in place: out = in * fadeIn + out * fadeOut from the
        current position; samples past the end of the fade take `in` alone. */
    void process (int n, const float* const* in, float* const* out) noexcept;

    /** The same on the first channel of two blocks, from startSample to the end of `in`. */
    void processMono (const juce::dsp::AudioBlock<float>& in, juce::dsp::AudioBlock<float>& out, int startSample) noexcept;

    /** One channel of a crossfade: mixes n samples from the position `from`
        without moving the fade. Returns the number of samples that fell inside
        the fade (the rest are copied from `in`). */
    int mixChannel (const float* in, float* out, int n, int from) const noexcept;

    /** Advances the position by k samples and ends the fade at the end of the tables. */
    void advance (int k) noexcept;

    /** Table of the new signal's gain. */
    FadeTable fadeIn;
    /** Table of the old signal's gain. */
    FadeTable fadeOut;
};
