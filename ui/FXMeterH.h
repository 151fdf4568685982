#pragma once

#include "FXMeter.h"

/** The horizontal form of FXMeter: the left bar along the top edge, the right
    bar along the bottom edge, both growing to the right.
    Threading: message thread. */
class FXMeterH : public FXMeter
{
public:
    using FXMeter::FXMeter;
    ~FXMeterH() override;

    /** Columns lit for a level: 0 at or below the floor (and for NaN), else
        W x (v - floor) x scale truncated, at most W. */
    int barColumns (float v) const;

    void paint (juce::Graphics&) override;

protected:
    void drawBars (juce::Graphics&) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXMeterH)
};
