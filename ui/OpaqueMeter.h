#pragma once

#include "FXMeter.h"
#include "FXMeterH.h"

/** A meter over a background picture; starts empty (-70 dB). Meter is
    FXMeter or its horizontal form FXMeterH.
    Threading: message thread. */
template <typename Meter>
class OpaqueMeter : public Meter
{
public:
    OpaqueMeter (juce::Image bg, juce::Image barImage)
        : Meter (std::move (barImage), -70.0f),
          background (std::move (bg))
    {
        this->setOpaque (true);
    }

    void paint (juce::Graphics& g) override
    {
        if (background.isValid())
            g.drawImageAt (background, 0, 0);
        Meter::paint (g);
    }

    juce::Image background;
};

using FXMeterOpaque = OpaqueMeter<FXMeter>;
using FXMeterHOpaque = OpaqueMeter<FXMeterH>;
