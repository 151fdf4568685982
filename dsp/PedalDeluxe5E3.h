#pragma once

#include "ANModel.h"
#include "QNAmpModule.h"

namespace GPedalDeluxe
{
    /** Fixed pre-EQ of the Deluxe pedal. */
    class PreEQ : public AmpProcessor
    {
    public:
        PreEQ();
        QNAmpFilter lowShelf, peak, highShelf;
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
    QNOverSamplingProcessor oversampler { &drive };
    MasterControl level;
};
