#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Designs of BiquadFilter::prepare. */
enum RBJFilterType : int
{
    HighPass = 0,
    LowShelf = 1,
    Peaking = 2,
    HighShelf = 3,
    LowPass = 4
};

/** A filter that processes audio in place, over all its channels or one buffer.
    Threading: processing on the audio thread. */
class SwitchableFilter
{
public:
    virtual ~SwitchableFilter() = default;
    /** Filters every channel in place. */
    virtual void process (int numSamples, float* const* channels) = 0;
    /** Filters one buffer in place through the first channel. */
    virtual void processMono (int numSamples, float* samples) = 0;
};

/** The common filter interface of the equaliser bands and the amplifier filters.
    Threading: processing on the audio thread; the magnitude queries may run on
    the message thread while the audio thread filters. */
class RBJFilter : public SwitchableFilter
{
public:
    /** Filters one channel from input into output. */
    virtual void process (int channel, const float* input, float* output, int numSamples) = 0;
    using SwitchableFilter::process;
    /** Magnitudes in dB at the given angular frequencies (radians per sample); the output is resized to match. */
    virtual void calculateMagnitudeResponse (const std::vector<float>& angularFrequencies, std::vector<float>& magnitudesDb) = 0;
    /** Magnitude in dB at one angular frequency. */
    virtual float magnitudeResponse (float angularFrequency) = 0;
    /** Clears the processing state. */
    virtual void reset() = 0;
    /** Converts a caller's Q to the design's Q; unchanged by default. */
    virtual float convertQ (float q) { return q; }
};

/** One channel's second-order section, direct form I in double precision,
    coefficients normalised by a0. A new section outputs silence.
    Threading: one thread at a time. */
class RBJBiquad
{
public:
    virtual ~RBJBiquad() = default;
    /** Clears x1, x2, y1, y2. */
    virtual void reset() { x1 = x2 = y1 = y2 = 0.0; }
    /** One sample in, one out. */
    virtual double filter (double x) { return step (x); }

    /** The section's own step, without the virtual call: the block loops run it
        on a local copy of the section. */
    double step (double x) noexcept
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    /** True when the numerator equals the denominator and the past inputs
        equal the past outputs: the output is then the input. */
    bool passesThrough() const noexcept
    {
        return b0 == 1.0 && b1 == a1 && b2 == a2 && x1 == y1 && x2 == y2;
    }

    /** Coefficients, divided by a0. */
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    /** The last two outputs and inputs. */
    double y1 = 0.0, y2 = 0.0, x1 = 0.0, x2 = 0.0;
};

/** An n-channel biquad designed from the Audio EQ Cookbook formulas. All
    channels share the coefficients and keep their own state; a filter that was
    never designed outputs silence.

    Threading: process calls on the audio thread; prepare() on the audio thread
    or under the owner's lock; the magnitude queries only read coefficients. */
class BiquadFilter : public RBJFilter
{
public:
    /** A filter with one section per channel. */
    explicit BiquadFilter (int numChannels);

    /** Designs the coefficients. A rate <= 0, a negative frequency, q < 1e-6 or an
        unknown type leaves the previous design. State is kept. */
    void prepare (RBJFilterType type, float sampleRate, float frequency, float q, float gainDb);

    void process (int numSamples, float* const* channels) override;
    void processMono (int numSamples, float* samples) override;
    void process (int channel, const float* input, float* output, int numSamples) override;
    void calculateMagnitudeResponse (const std::vector<float>& angularFrequencies, std::vector<float>& magnitudesDb) override;
    float magnitudeResponse (float angularFrequency) override;
    void reset() override;
    /** q x 0.7071: a caller's Q of 1 is a Butterworth-shaped cookbook Q. */
    float convertQ (float q) override { return q * 0.7071f; }

    /** Number of channels. */
    int getNumChannels() const noexcept { return numChannels; }
    /** The section of one channel. */
    const RBJBiquad& getSection (int channel) const noexcept { return sections[(size_t) channel]; }
    /** The section of one channel, for a kernel that runs it with other filters. Audio thread. */
    RBJBiquad& getSection (int channel) noexcept { return sections[(size_t) channel]; }

    /** Runs one channel of several filters in turn over the samples, in
        place. Two to four filters share one pass over the samples, so that
        their recursions overlap; every filter does the arithmetic of its own pass
        (its output rounded to float before the next one reads it), so the
        result equals running them one after another, which is what any
        other count does. Each filter must hold the channel. */
    static void runChain (BiquadFilter* const* filters, int count, int channel, float* samples, int n) noexcept;
    /** runChain over each of the channels; two channels in distinct buffers
        share one pass, side by side, each with the arithmetic of its own pass
        (so each comes out as runChain gives it). */
    static void runChains (BiquadFilter* const* filters, int count, float* const* channels, int numChannels, int n) noexcept;

private:
    static void run (RBJBiquad& s, const float* in, float* out, int n) noexcept;

    int numChannels;
    std::vector<RBJBiquad> sections;
};

/** A section whose coefficients and wet/dry mix glide along linear ramps.
    Threading: one thread at a time (the voice that holds it). */
class SmoothedRBJBiquad : public RBJBiquad
{
public:
    using Ramp = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;
    /** All coefficients and the mix at 0, ramps of 0.1 s at 44100 Hz (4410 steps). */
    SmoothedRBJBiquad() noexcept;

    /** Sets the ramp length of the mix and of every coefficient; values jump to their targets. */
    void setRampLength (int steps) noexcept;
    /** New coefficient targets (normalised by a0). */
    void setTargetCoefficients (double nb0, double nb1, double nb2, double na1, double na2) noexcept;
    /** New mix target: 0 dry, 1 wet. */
    void setTargetMix (double mix) noexcept { mixRamp.setTargetValue (mix); }

    /** One sample with the ramped coefficients; the result is (1 - mix) x + mix y. */
    double filter (double x) override;

    /** Ramp time in seconds and the rate it is counted at. */
    float rampSeconds = 0.1f;
    float rampSampleRate = 44100.0f;
    /** The mix of the last step. */
    float mix = 0.0f;
    /** Ramps of the mix and of the five coefficients. */
    Ramp mixRamp, b0Ramp, b1Ramp, b2Ramp, a1Ramp, a2Ramp;

protected:
    /** Advances every coefficient ramp one step into the section's coefficients. */
    void stepCoefficients() noexcept;
};

/** The smoothed section for a left/right pair: shared ramps, a state per channel.
    Threading: one thread at a time. */
class SmoothedRBJBiquadStereo : public SmoothedRBJBiquad
{
public:
    /** Sets the mix to 0 at once and clears the left/right state. */
    void reset() override;
    /** One left/right pair with the shared ramps, each ramp advanced once. */
    void filter (float& left, float& right) noexcept;
    using SmoothedRBJBiquad::filter;

    /** Left/right state pairs. */
    double x1Pair[2] = {}, x2Pair[2] = {}, y1Pair[2] = {}, y2Pair[2] = {};
};
