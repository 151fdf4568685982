#pragma once

#include "ANModel.h"
#include "QNAmpModule.h"

namespace GPedalDeluxe
{
    /** Fixed pre-EQ of the Deluxe pedal: its three sections in one pass
        over the samples where they allow (BiquadFilter::runChains), else one
        after another; the samples come out the same either way. */
    class PreEQ : public AmpProcessor
    {
    public:
        PreEQ();
        void process (int numSamples, float* samples) override;
        void process (int numSamples, float* const* channels) override;
        QNAmpFilter lowShelf, peak, highShelf;

    private:
        void runSections (int numSamples, float* const* channels, int numChannels);
    };

    /** Drive knob: its gain then the algebraic clipper. */
    class DriveControl : public SingleValueControl
    {
    public:
        DriveControl();
        QNAmpGainWrap drive;
        ANModel clipper;
    };
} // namespace GPedalDeluxe

/** Pedal 0, "Deluxe 5E3": pre-EQ, drive (four times oversampled), level.
    Threading: as the heads. */
class PedalDeluxe5E3 : public AmpProcessor
{
public:
    PedalDeluxe5E3();

    GPedalDeluxe::PreEQ preEQ;
    GPedalDeluxe::DriveControl drive;
    QNOverSamplingProcessor oversampler { &drive, QNPolyphaseOversampler::Design::maximumQuality (2).withShortRecursion() };
    MasterControl level;
};
