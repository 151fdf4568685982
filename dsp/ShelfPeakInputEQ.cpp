/*
 * Sets up three biquads and a low-pass from the constructor's arguments, then registers them as
 * sub-processors of the object that holds them.
 */
#include "ShelfPeakInputEQ.h"
#include "QNAmpFilterSetup.h"

ShelfPeakInputEQ::ShelfPeakInputEQ (Band lowShelfBand, Band peakBand, Band highShelfBand, float lowPassHz,
                                    int lowPassOrder)
{
    QNAmpFilterSetup::biquad (lowShelf, QNAmpFilter::lowShelf, lowShelfBand.frequency, lowShelfBand.q, lowShelfBand.gainDb);
    QNAmpFilterSetup::biquad (peak, QNAmpFilter::peak, peakBand.frequency, peakBand.q, peakBand.gainDb);
    QNAmpFilterSetup::biquad (highShelf, QNAmpFilter::highShelf, highShelfBand.frequency, highShelfBand.q,
                              highShelfBand.gainDb);
    lowPass.createLPF (44100.0f, lowPassHz, 1.0f, lowPassOrder);
    // The list's order is the order of registration, so the low-pass comes last.
    for (auto* f : { &lowShelf, &peak, &highShelf, &lowPass })
        addSubProcessor (f);
}
