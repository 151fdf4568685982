#pragma once

#include "CMHKModel.h"
#include "CMModel.h"
#include "QNChorus.h"
#include "TarelModel.h"
#include "VolumeControl.h"

#include <atomic>

namespace GAMP_JC120
{
    /** Distortion knob (0..10): a four times oversampled TarelModel, its own level and a closing high shelf. */
    class DistortionControl : public SingleValueControl
    {
    public:
        DistortionControl();
        /** Stores v, sets the drive (0.08 v, held within 0..0.8) and updates level and shelf. */
        void setValue (float v) override;

        TarelModel tarel;
        QNAmpGainWrap level;
        QNAmpFilter shelf;
        QNOverSamplingProcessor oversampler { &tarel };
    };

    /** Fixed tone network A..E and a -3 dB gain. */
    class FundamentalEQ : public AmpProcessor
    {
    public:
        FundamentalEQ();
        QNAmpFilter lowShelf, lowPeak, midPeak, highPeak, lowPass;
        QNAmpGain trim;
    };

    /** Treble knob with its treble cut shelf. */
    class TrebleControl : public SingleValueControl
    {
    public:
        TrebleControl();
        QNAmpFilter shelf;
    };

    /** The curve clipper of the upper bands: the same results as CMModel,
        with the table read four samples at a time where the processor has
        AVX (elsewhere CMModel's own loop). */
    class BandClipper : public CMModel
    {
    public:
        explicit BandClipper (float thresholdDb) : CMModel (thresholdDb) {}
        void process (int numSamples, float* samples) override;
        void process (int numSamples, float* const* channels) override;

    private:
        /** Where not (no AVX, no table yet), CMModel runs the block. */
        bool readsFourAtOnce() const noexcept;
    };

    /** Volume knob (0..10): pre-gain, three clipper bands, post-gain. */
    class VolumeControlJC120 : public VolumeControl
    {
    public:
        VolumeControlJC120();
        ~VolumeControlJC120() override;
        QNAmpGainWrap pre, post;
        QNAmpCompressorWrap band1, band2, band3;
    };
} // namespace GAMP_JC120

/** "Jazz 120": switchable distortion, switchable chorus, tone network with a
    bright tuning, three-band gain stage four times oversampled, treble cut
    and master.

    Threading: setParam() from one control thread at a time (hand-overs:
    ramps, posted designs, switch requests, chorus atomics); processing on
    the audio thread; setSampleRate() at preparation time. */
class QNZuvazaAmpJC120 : public AmpProcessor
{
public:
    enum ParamIndex
    {
        Bright = 0,
        Volume,
        Treble,
        Mid,
        Bass,
        Master,
        Distortion,
        Speed,
        Depth,
        Chorus,
        numParams
    };

    QNZuvazaAmpJC120();
    ~QNZuvazaAmpJC120() override;

    /** Applies one parameter value: knobs held within 0..10, the switches as
        their parameters read; NaN and unknown indices are ignored. */
    void setParam (ParamIndex index, float value);
    /** Re-tunes the tone network when the setting changes. */
    void setBright (bool bright);
    bool isBright() const noexcept { return brightOn.load(); }

    /** Chorus frequency for a Speed value: 0.001 + 0.0299 v Hz within 0.001..0.3. */
    static float speedToFrequency (float v) noexcept;
    /** Chorus depth for a Depth value: 0.03 v within 0..0.3. */
    static float depthFor (float v) noexcept;

    GAMP_JC120::DistortionControl distortion;
    SwitchableAmpProcessor driveSwitch;
    GAMP_JC120::FundamentalEQ toneNetwork;
    std::atomic<bool> brightOn { false };
    SingleValueControl bass { 5.0f }, middle { 5.0f };
    GAMP_JC120::TrebleControl treble;
    GAMP_JC120::VolumeControlJC120 volume;
    MasterControl master;
    QNOverSamplingProcessor oversampler { &volume };
    QNChorus chorus;
    SwitchableAmpProcessor chorusSwitch;
};
