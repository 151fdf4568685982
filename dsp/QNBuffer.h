#pragma once

#include <cstddef>
#include <vector>

/** A whole-sample delay line: the delay as a time and as a sample count, and
    a mark that asks the owner to call resize() before its next sample.

    The per-sample rule is run by the owner: out = stored[w]; stored[w] = in;
    then w advances and wraps at the length (processSample() does exactly
    that). The storage only grows; samples past the length are never read.

    Threading: setters, resize() and reset() belong to one thread at a time
    (the owner's). Storage grows in resize() only; an owner that resizes on
    the audio thread reserves the longest delay beforehand with
    reserveSamples(), after which resize() never allocates. */
class CircularBuffer
{
public:
    virtual ~CircularBuffer() = default;

    /** Delay = seconds; length = seconds x rate, truncated, at least 1. */
    virtual void changeDelayTime (float seconds);
    /** Length = samples (negative counts become 0); delay time = samples / rate. */
    virtual void changeDelaySamples (int samples);
    /** New rate; length = rate x delay time, truncated, at least 1. The stored samples stay. */
    virtual void changeSampleRate (float rate);
    /** Clears every stored sample and the write index. */
    virtual void reset() = 0;
    /** Samples held in the (left) storage, which may exceed the length. */
    virtual int getActualSize() const = 0;
    /** Grows the storage to the length (keeping what it holds) and restarts the write index. */
    virtual void resize() = 0;

    /** Makes room for delays up to maxSamples without later allocation; lengths
        beyond a reservation are held at it by resize(). */
    virtual void reserveSamples (int maxSamples) = 0;

    /** The delay in samples. */
    int getLength() const noexcept { return length; }
    /** The delay in seconds. */
    float getDelayTime() const noexcept { return delayTime; }
    /** The rate. */
    float getSampleRate() const noexcept { return sampleRate; }
    /** The write index. */
    int getWriteIndex() const noexcept { return writeIndex; }
    /** True when resize() is due before the next sample. */
    bool needsResize() const noexcept { return resizeMark; }
    /** True when the per-sample rule may run (storage covers a positive length). */
    bool isUsable() const noexcept { return length > 0 && getActualSize() >= length; }

    /** Longest delay accepted, in samples (about 6 minutes at 192 kHz). */
    static constexpr int maximumLength = 1 << 26;

protected:
    CircularBuffer (float rate, float seconds, int samples) noexcept
        : sampleRate (rate), delayTime (seconds), length (samples) {}

    /** Advances the write index once per sample. */
    void advance() noexcept
    {
        if (++writeIndex >= length)
            writeIndex = 0;
    }

    /** Clamps a length into 1..maximumLength. */
    static int lengthFor (double samples) noexcept;

    int writeIndex = 0;
    float sampleRate;
    float delayTime;
    int length;
    bool resizeMark = false;
    int reserved = 0;
};

/** One channel. */
class CircularBufferMono : public CircularBuffer
{
public:
    /** A line at a rate with a delay time, filled with zeros. */
    CircularBufferMono (float rate = 44100.0f, float seconds = 0.001f);

    void reset() override;
    int getActualSize() const override { return (int) samples.size(); }
    void resize() override;
    void reserveSamples (int maxSamples) override;

    /** One sample through the line; passes it through when the line is not usable. */
    float processSample (float in) noexcept
    {
        if (! isUsable())
            return in;
        const float out = samples[(size_t) writeIndex];
        samples[(size_t) writeIndex] = in;
        advance();
        return out;
    }

    /** The stored samples. */
    std::vector<float> samples;
};

/** Two channels sharing one write index. */
class CircularBufferStereo : public CircularBuffer
{
public:
    /** A line at a rate with a delay time, filled with zeros. */
    CircularBufferStereo (float rate = 44100.0f, float seconds = 0.001f);

    void reset() override;
    int getActualSize() const override { return (int) left.size(); }
    void resize() override;
    void reserveSamples (int maxSamples) override;

    /** One sample pair through the line; passes it through when the line is not usable. */
    void processSample (float& l, float& r) noexcept
    {
        if (! isUsable() || (int) right.size() < length)
            return;
        const auto w = (size_t) writeIndex;
        const float outL = left[w], outR = right[w];
        left[w] = l;
        right[w] = r;
        l = outL;
        r = outR;
        advance();
    }

    /** The stored samples of each channel. */
    std::vector<float> left, right;
};
