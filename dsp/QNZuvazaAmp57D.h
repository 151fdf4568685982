#pragma once

#include "CMModelARSmooth.h"
#include "ShelfPeakInputEQ.h"
#include "VolumeControl.h"

namespace GAMP_57
{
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

    /** The gain stage's resampling: the four-fold cascade of maximum quality,
        then one more half-band stage to eight times the host rate. The gain
        stage's follower tracks each peak within a few samples, so at full gain
        it clips almost hard, and what its sample-by-sample switching makes
        above the rate it runs at folds back beside a high note's partials; at
        eight times the rate that lies some 10 dB lower than at four. The last
        stage's wide transition suits a signal that holds nothing above the
        host's band: what the gain stage makes between that band and its image
        is left for the stages below it to remove. */
    QNPolyphaseOversampler::Design gainStageResampling() noexcept;
} // namespace GAMP_57

/** "57 Tweed": input EQ, tone shelves, the gain stage eight times
    oversampled, volume. Knobs run from 1 to 12.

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

    /** Fixed input EQ: low shelf, peak, high shelf, Butterworth low-pass. */
    ShelfPeakInputEQ inputEQ { { 30.0f, 1.0f, -6.0f }, { 50.0f, 0.35f, 6.0f }, { 90.0f, 0.5f, 0.0f }, 15000.0f, 3 };
    GAMP_57::ToneControl tone;
    GAMP_57::VolumeControl57 gain;
    QNOverSamplingProcessor oversampler { &gain, GAMP_57::gainStageResampling() };
    MasterControl master;
};
