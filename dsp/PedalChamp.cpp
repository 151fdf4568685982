/*
 * Builds the Champ pedal: knob-driven shelves and gain, then the clipper inside the oversampler,
 * then the level. One setValue call brings the drive settings in step with the knob.
 */
#include "PedalChamp.h"
#include "QNAmpFilterSetup.h"

#include <cmath>

PedalChampDriveControl::PedalChampDriveControl()
    : SingleValueControl (0.0f), gain (this, { 0.0f, 5.0f, 10.0f, 18.0f, 22.5f, 27.0f })
{
    QNAmpFilterSetup::biquad (lowShelf, QNAmpFilter::lowShelf, 180.0f, 0.5f, -18.0f);
    QNAmpFilterSetup::biquad (highShelf, QNAmpFilter::highShelf, 4000.0f, 0.5f, -15.0f);
    lowShelf.addGainControl (this, { 0.0f, 5.0f, 10.0f, 0.0f, -18.0f, -36.0f });
    highShelf.addGainControl (this, { 0.0f, 5.0f, 10.0f, 0.0f, -15.0f, -30.0f });
    tarel.setDrive (0.0f, 0.988592f);
    tarel.useCurveTable();
    for (AmpProcessor* child : std::initializer_list<AmpProcessor*> { &lowShelf, &highShelf, &gain, &oversampler })
        addSubProcessor (child);
}

void PedalChampDriveControl::setValue (float v)
{
    if (std::isnan (v))
        return;
    // Stored first, as the three updates below read the knob back through getValue().
    storeValue (v);
    lowShelf.updateGainFromControls();
    highShelf.updateGainFromControls();
    gain.updateGainFromControls();
    // The clipper has no knob record of its own; v = 5 gives 0.15.
    tarel.setDist (driveCurve.linear (v));
}

PedalChamp::PedalChamp() : level ({ 0.0f, 5.0f, 10.0f, -12.0f, -6.0f, 0.0f }, 5.0f)
{
    addSubProcessor (&drive);
    addSubProcessor (&level);
}
