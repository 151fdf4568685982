/*
 * Passes a knob move on in signal order: pre-gain, SingleValueControl's own update, post-gain. The
 * value is stored first because SingleValueControl::setValue runs only after the pre-gain has
 * updated.
 */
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

void VolumeControl::addGainStages (QNAmpGainWrap* pre, QNAmpGainWrap* post)
{
    preGain = pre;
    postGain = post;
    if (pre != nullptr)
        addSubProcessor (pre);
    addSubProcessor (&multiBand);
    if (post != nullptr)
        addSubProcessor (post);
}
