#pragma once

#include "QNDspSettings.h"

/** Settings for an amplifier stage alone: the effects rack off, and the stored
    amplifier model whatever the test sets. */
struct StoredAmpModel : QNDspSettings
{
    int model = 0;

    bool effectsOn() const noexcept override { return false; }
    bool compressorOn() const noexcept override { return false; }
    bool delayOn() const noexcept override { return false; }
    int ampModel() const noexcept override { return model; }
};
