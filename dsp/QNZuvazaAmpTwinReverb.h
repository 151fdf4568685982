#pragma once

#include "CMModelARSmooth.h"
#include "ShelfPeakInputEQ.h"
#include "VolumeControl.h"

#include <atomic>

namespace GAMP_TWIN
{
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

    /** Fixed input EQ (normal or bright tuning). */
    ShelfPeakInputEQ inputEQ { { 50.0f, 0.75f, -18.0f }, { 450.0f, 0.6f, -13.0f }, { 1800.0f, 0.5f, 9.0f }, 13000.0f, 4 };
    std::atomic<bool> brightOn { false };
    GAMP_TWIN::ToneKnob bass, middle, treble;
    GAMP_TWIN::VolumeControlTwin volume;
    MasterControl master;
    QNOverSamplingProcessor oversampler { &volume };
};
