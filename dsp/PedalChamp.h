#pragma once

#include "QNAmpModule.h"
#include "TarelModel.h"

/** Drive knob of the Champ pedal: two shelves and a gain that follow the
    knob, then a TarelModel (four times oversampled, its curve from the
    table) whose drive follows it on a linear curve (0 .. 0.3).
    Threading: as SingleValueControl. */
class PedalChampDriveControl : public SingleValueControl
{
public:
    PedalChampDriveControl();
    /** Stores v; updates shelves and gain; sets the clipper's drive. NaN is ignored. */
    void setValue (float v) override;

    QNAmpFilter lowShelf, highShelf;
    QNAmpGainWrap gain;
    TarelModel tarel;
    QNOverSamplingProcessor oversampler { &tarel, QNPolyphaseOversampler::Design::maximumQuality (2).withShortRecursion() };
    GainHelperV2 driveCurve { 0.0f, 5.0f, 10.0f, 0.0f, 0.15f, 0.3f };
};

/** Pedal 1, "Champ": drive section and level.
    Threading: as the heads. */
class PedalChamp : public AmpProcessor
{
public:
    PedalChamp();

    PedalChampDriveControl drive;
    MasterControl level;
};
