#pragma once

#include "CMHKModel.h"
#include "VolumeControl.h"

namespace GPedalBossHM2
{
    /** Fixed pre-EQ of the HM2 pedal. */
    class PreEQ : public AmpProcessor
    {
    public:
        PreEQ();
        QNAmpFilter highPass, peak, lowShelf, highShelf, lowPass;
    };

    /** Distortion knob: pre-gain and three hard-clipped bands with fixed gains. */
    class DistControl : public VolumeControl
    {
    public:
        DistControl();
        ~DistControl() override;
        QNAmpGainWrap pre;
        QNAmpCompressorWrap lowBand, midBand, highBand;
    };
} // namespace GPedalBossHM2

/** Pedal 3, "Boss HM2": pre-EQ, distortion (four times oversampled), level.
    Its bass and treble knobs are kept but reach nothing.
    Threading: as the heads. */
class PedalBossHM2 : public AmpProcessor
{
public:
    PedalBossHM2();

    GPedalBossHM2::PreEQ preEQ;
    SingleValueControl bass { 0.0f }, treble { 0.0f };
    GPedalBossHM2::DistControl distortion;
    QNOverSamplingProcessor oversampler { &distortion };
    MasterControl level;
};
