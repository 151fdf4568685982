#pragma once

#include "BassBoostCore.h"
#include "CMHKModel.h"
#include "CMHKModelARSmooth.h"
#include "CMModelARSmooth.h"
#include "ShelfPeakInputEQ.h"
#include "VolumeControl.h"

#include <vector>

namespace GAMP_JCM800
{
    /** Middle knob with its 1000 Hz peak. */
    class MiddleControl : public SingleValueControl
    {
    public:
        MiddleControl();
        QNAmpFilter peak;
    };

    /** Preamp knob (0..10): pre-gain, four clipper bands, post-gain. */
    class VolumeControlJCM800 : public VolumeControl
    {
    public:
        VolumeControlJCM800();
        ~VolumeControlJCM800() override;
        QNAmpGainWrap pre, post;
        QNAmpCompressorWrap band1, band2, band3, band4;
        CMModelARSmooth& model3() noexcept { return *static_cast<CMModelARSmooth*> (band3.model.get()); }
        CMHKModelARSmooth& model4() noexcept { return *static_cast<CMHKModelARSmooth*> (band4.model.get()); }
    };

    /** The 1500 Hz, +3 dB peak after the preamp. */
    class PostEQ : public AmpProcessor
    {
    public:
        PostEQ();
        QNAmpFilter peak;
    };

    /** Parallel bass path: the saturating core, 60 Hz high-pass, 270 Hz low-pass. */
    class BassBoost : public AmpProcessor
    {
    public:
        BassBoost();
        BassBoostCore core { -31.0f };
        QNAmpFilter highPass, lowPass;
    };
} // namespace GAMP_JCM800

/** "Lead 800": input EQ, middle peak, four-band preamp four times
    oversampled, switchable post EQ, plus a bass boost running in parallel
    on the unprocessed input, all under the volume.

    Threading: as QNZuvazaAmpJC120. */
class QNZuvazaAmpJCM800 : public AmpProcessor
{
public:
    enum ParamIndex
    {
        Preamp = 0,
        Bass,
        Mid,
        Treble,
        Presence,
        Master,
        PostEQEnabled,
        numParams
    };

    QNZuvazaAmpJCM800();
    ~QNZuvazaAmpJCM800() override;

    /** Any block length: worked through in frames of at most 512 samples. */
    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;

    /** Applies one value: knobs held within 0..10, the post EQ on above 0.5; NaN and unknown indices ignored. */
    void setParam (ParamIndex index, float value);

    /** Fixed input EQ: low shelf, peak, high shelf, first-order Butterworth low-pass. */
    ShelfPeakInputEQ inputEQ { { 100.0f, 0.8f, -24.0f }, { 300.0f, 0.5f, -5.0f }, { 650.0f, 0.6f, 12.0f }, 3500.0f, 1 };
    SingleValueControl bass { 5.0f };
    GAMP_JCM800::MiddleControl middle;
    SingleValueControl treble { 5.0f }, presence { 5.0f };
    GAMP_JCM800::VolumeControlJCM800 preamp;
    GAMP_JCM800::PostEQ postEQ;
    GAMP_JCM800::BassBoost bassBoost;
    SwitchableAmpProcessor postEQSwitch;
    MasterControl master;
    QNOverSamplingProcessor oversampler { &preamp };

private:
    void processFrame (int numSamples, float* samples);
    void processFrame (int numSamples, float* const* channels);

    std::vector<float> dryLeft, dryRight;
};
