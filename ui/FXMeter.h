#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A two-bar level meter (left bar at the left edge, right bar at the right
    edge) drawn from one full-scale bar picture over -60..0 dB. Bars grow from
    the bottom (levels) or, with fromBottom cleared, from the top (gain
    reduction). Levels that are not finite draw as the floor.
    The owner writes leftLevel and rightLevel (dB) and repaints.
    Threading: message thread. */
class FXMeter : public juce::Component,
                public juce::SettableTooltipClient
{
public:
    FXMeter (juce::Image barImage, float initialLevel);
    ~FXMeter() override;

    void paint (juce::Graphics&) override;

    /** The bar length n for a level: -H at or below the floor (and for NaN or
        -inf), else H x (v - top) x scale truncated; +inf reads as the top. */
    int barLength (float v) const;

    float leftLevel = -60.0f;
    float rightLevel = -60.0f;
    int imageWidth = 0;
    int imageHeight = 0;
    juce::Image barImage;
    bool fromBottom = true;
    float floor = -60.0f;
    float top = 0.0f;
    float scale = 1.0f / 60.0f;

protected:
    /** Draws one vertical bar at x. */
    void drawBar (juce::Graphics&, int x, float level) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXMeter)
};
