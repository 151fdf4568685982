#include "VolumeControl.h"

#include <cmath>

void VolumeControl::setValue (float v)
{
    if (std::isnan (v))
        return;
    storeValue (v);
    if (preGain != nullptr)
        preGain->updateGainFromControls();
    SingleValueControl::setValue (v);
    if (postGain != nullptr)
        postGain->updateGainFromControls();
}
