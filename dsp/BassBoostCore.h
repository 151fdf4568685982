#pragma once

#include "QNAmpModule.h"
#include "QNBuffer.h"
#include "TarelModel.h"

/** Saturating core of the bass boosts: a 0.5 ms delay, then a strongly
    driven TarelModel at four times the rate between the model's input and
    output gains (applied at the base rate, ramps of 4410 samples).

    Threading: the model's drive and gains take requests from any thread;
    process() and reset() on the audio thread; setSampleRate() at
    preparation time. */
class BassBoostCore : public AmpProcessor
{
public:
    /** outputDb: the base output gain of the saturation; the other two values are not used. */
    explicit BassBoostCore (float outputDb, float unused1 = 0.0f, float unused2 = 0.0f);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    void setSampleRate (float rate) override;
    void reset() override;

    /** The model. */
    TarelModel& getModel() noexcept { return *model; }
    /** Delay in samples. */
    int getDelaySamples() const noexcept { return monoDelay.getLength(); }

    CircularBufferStereo stereoDelay { 44100.0f, 0.0005f };
    CircularBufferMono monoDelay { 44100.0f, 0.0005f };
    /** Knob access to the model (owns it). */
    QNAmpCompressorWrap wrap;
    QNOverSamplingProcessor oversampler;

private:
    TarelModel* model;
};
