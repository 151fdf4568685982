#pragma once

#include "FXMeter.h"

/** An FXMeter over a background picture; starts empty (-70 dB).
    Threading: message thread. */
class FXMeterOpaque : public FXMeter
{
public:
    FXMeterOpaque (juce::Image background, juce::Image barImage);
    ~FXMeterOpaque() override;

    void paint (juce::Graphics&) override;

    juce::Image background;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXMeterOpaque)
};
