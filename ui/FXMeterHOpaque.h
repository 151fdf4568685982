#pragma once

#include "FXMeterH.h"

/** A horizontal meter over a background picture; starts empty (-70 dB).
    Threading: message thread. */
class FXMeterHOpaque : public FXMeterH
{
public:
    FXMeterHOpaque (juce::Image background, juce::Image barImage);
    ~FXMeterHOpaque() override;

    void paint (juce::Graphics&) override;

    juce::Image background;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXMeterHOpaque)
};
