#pragma once

#include "CMHKModel.h"
#include "VolumeControl.h"

namespace GPedalTS808
{
    /** Tone knob: a low shelf and a first-order Butterworth low-pass that follow it.
        While neither glides (and the shelf is not at 0 dB), both run in one
        pass with fused multiply-adds, each recursion rewritten to wait one
        operation per pair of samples: the same filters within double
        rounding, not bit for bit. Elsewhere, and without FMA, one after the
        other. */
    class PreEQ : public SingleValueControl
    {
    public:
        PreEQ();
        void process (int numSamples, float* samples) override;
        void process (int numSamples, float* const* channels) override;
        QNAmpFilter lowShelf, lowPass;

    private:
        /** Runs both filters over the channels in one pass; false (nothing run) where it cannot. */
        bool runInOnePass (int numSamples, float* const* channels, int numChannels) noexcept;
    };

    /** Drive knob: pre-gain and two hard-clipped bands, no post-gain. */
    class PedalGain : public VolumeControl
    {
    public:
        PedalGain();
        ~PedalGain() override;

        /** The pre-gain and the bands; a settled pre-gain rides into the bands' input. */
        void process (int numSamples, float* samples) override;
        using VolumeControl::process;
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
    /** The drive takes a host block of up to 256 samples in one piece. */
    QNOverSamplingProcessor oversampler { &drive, QNPolyphaseOversampler::Design::maximumQuality (2).withShortRecursion(),
                                          MultiBandDist::maxBlockSize };
    MasterControl level;
};
