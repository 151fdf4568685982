#pragma once

#include "CMHKModel.h"
#include "VolumeControl.h"

namespace GPedalTS808
{
    /** Tone knob: a low shelf and a first-order Butterworth low-pass that follow it. */
    class PreEQ : public SingleValueControl
    {
    public:
        PreEQ();
        QNAmpFilter lowShelf, lowPass;
    };

    /** Drive knob: pre-gain and two hard-clipped bands, no post-gain. */
    class PedalGain : public VolumeControl
    {
    public:
        PedalGain();
        ~PedalGain() override;
        QNAmpGainWrap pre;
        QNAmpCompressorWrap lowBand, highBand;
    };
} // namespace GPedalTS808

/** Pedal 2, "TS808": tone, drive (four times oversampled), level.
    Threading: as the heads. */
class PedalTS808 : public AmpProcessor
{
public:
    PedalTS808();

    GPedalTS808::PreEQ tone;
    GPedalTS808::PedalGain drive;
    QNOverSamplingProcessor oversampler { &drive, QNPolyphaseOversampler::Design::maximumQuality (2).withShortRecursion() };
    MasterControl level;
};
