#pragma once

#include "CMModelARSmooth.h"
#include "VolumeControl.h"

#include <atomic>

namespace GAMP_TWIN
{
    /** Fixed input EQ (normal or bright tuning). */
    class FundamentalEQ : public AmpProcessor
    {
    public:
        FundamentalEQ();
        QNAmpFilter lowShelf, peak, highShelf, lowPass;
    };

    /** A tone knob (1..10) with its own filter. */
    class ToneKnob : public SingleValueControl
    {
    public:
        ToneKnob (int kind, float frequency);
        QNAmpFilter filter;
    };

    /** Volume knob (1..10): two smoothed clipper bands and a post-gain. */
    class VolumeControlTwin : public VolumeControl
    {
    public:
        VolumeControlTwin();
        ~VolumeControlTwin() override;
        QNAmpCompressorWrap lowBand, highBand;
        QNAmpGainWrap post;
        CMModelARSmooth& lowModel() noexcept { return *static_cast<CMModelARSmooth*> (lowBand.model.get()); }
        CMModelARSmooth& highModel() noexcept { return *static_cast<CMModelARSmooth*> (highBand.model.get()); }
    };
} // namespace GAMP_TWIN

/** "65 Twang": input EQ with a bright tuning, the gain stage four times
    oversampled, then bass, middle and treble filters and the master. Knobs
    run from 1 to 10.

    Threading: as QNZuvazaAmp57D; setBright() on the control thread. */
class QNZuvazaAmpTwinReverb : public AmpProcessor
{
public:
    enum ParamIndex
    {
        Volume = 0,
        Bass,
        Mid,
        Treble,
        Master,
        Bright,
        numParams
    };

    QNZuvazaAmpTwinReverb();
    ~QNZuvazaAmpTwinReverb() override;

    /** Re-tunes the input EQ when the setting changes. */
    void setBright (bool bright);
    bool isBright() const noexcept { return brightOn.load(); }
    /** Applies one value: knobs held within 1..10, Bright on above 0.5; NaN and unknown indices ignored. */
    void setParam (ParamIndex index, float value);

    GAMP_TWIN::FundamentalEQ inputEQ;
    std::atomic<bool> brightOn { false };
    GAMP_TWIN::ToneKnob bass, middle, treble;
    GAMP_TWIN::VolumeControlTwin volume;
    MasterControl master;
    QNOverSamplingProcessor oversampler { &volume };
};
