#pragma once

#include "QNAmpModule.h"

/** A head's fixed input EQ: low shelf, peak and high shelf biquads, then a
    Butterworth low-pass, run in that order. */
class ShelfPeakInputEQ : public AmpProcessor
{
public:
    /** One biquad's base frequency (Hz), Q and gain (dB). */
    struct Band
    {
        float frequency, q, gainDb;
    };

    /** The low-pass runs at lowPassHz with the given order (at 44100 Hz until the rate is set). */
    ShelfPeakInputEQ (Band lowShelfBand, Band peakBand, Band highShelfBand, float lowPassHz, int lowPassOrder);

    QNAmpFilter lowShelf, peak, highShelf, lowPass;
};
