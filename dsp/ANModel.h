#pragma once

#include "QNAmpModule.h"

/** Algebraic soft clipper: y = x / (1 + |x|).
    Threading: no state; process() on the audio thread. */
class ANModel : public AmpProcessor
{
public:
    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
};
