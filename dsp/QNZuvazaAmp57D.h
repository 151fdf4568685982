#pragma once

#include "CMModelARSmooth.h"
#include "VolumeControl.h"

namespace GAMP_57
{
    /** Fixed input EQ: low shelf, peak, high shelf, Butterworth low-pass. */
    class FundalmentalEQ : public AmpProcessor
    {
    public:
        FundalmentalEQ();
        QNAmpFilter lowShelf, peak, highShelf, lowPass;
    };

    /** Tone knob (1..12) with its two high shelves (4000 Hz cut, 300 Hz lift). */
    class ToneControl : public SingleValueControl
    {
    public:
        ToneControl();
        QNAmpFilter cutShelf, liftShelf;
    };

    /** Gain knob (1..12): one full-band smoothed clipper and a post-gain. */
    class VolumeControl57 : public VolumeControl
    {
    public:
        VolumeControl57();
        ~VolumeControl57() override;
        QNAmpCompressorWrap band;
        QNAmpGainWrap post;
        CMModelARSmooth& model() noexcept { return *static_cast<CMModelARSmooth*> (band.model.get()); }
    };

    /** Runs a block at twice the rate it is given (a half-band polyphase IIR
        pair, JUCE's in maximum quality). The gain stage's follower tracks each
        peak within a few samples, so at full gain it clips almost hard, and
        what its sample-by-sample switching makes above the rate it runs at
        folds back beside a high note's partials; two of these around the
        four-fold resampler run it at sixteen times the host rate, where that
        falls 12 dB further under the strongest line.

        Threading: construction and setSampleRate() allocate (preparation
        time); process() and reset() on the audio thread, allocation-free, in
        pieces of up to maxBlockSize samples. */
    class DoubledRate : public AmpProcessor
    {
    public:
        /** Most samples per call at the rate this block is given. */
        static constexpr int maxBlockSize = 512;

        /** The inner block is not owned. */
        explicit DoubledRate (AmpProcessor* inner);

        void process (int numSamples, float* samples) override;
        void process (int numSamples, float* const* channels) override;
        /** The inner block runs at twice the rate; the filters are cleared either way. */
        void setSampleRate (float rate) override;
        void reset() override;

    private:
        void run (int numSamples, float* const* channels, int numChannels) noexcept;

        AmpProcessor* inner;
        juce::dsp::Oversampling<float> resampler;
    };
} // namespace GAMP_57

/** "57 Tweed": input EQ, tone shelves, the gain stage sixteen times
    oversampled (four, then twice two), volume. Knobs run from 1 to 12.

    Threading: setParam() from any one control thread at a time (knob
    changes are handed to the audio thread by the blocks); processing on the
    audio thread; setSampleRate() at preparation time. */
class QNZuvazaAmp57D : public AmpProcessor
{
public:
    enum ParamIndex
    {
        Tone = 0,
        Gain,
        Master,
        numParams
    };

    QNZuvazaAmp57D();
    ~QNZuvazaAmp57D() override;

    /** Applies one knob value (held within 1..12; NaN and unknown indices are ignored). */
    void setParam (ParamIndex index, float value);

    GAMP_57::FundalmentalEQ inputEQ;
    GAMP_57::ToneControl tone;
    GAMP_57::VolumeControl57 gain;
    GAMP_57::DoubledRate gainAt16 { &gain };
    GAMP_57::DoubledRate gainAt8 { &gainAt16 };
    QNOverSamplingProcessor oversampler { &gainAt8 };
    MasterControl master;
};
