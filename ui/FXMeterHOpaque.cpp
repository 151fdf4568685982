/*
 * Paints the background picture before the bars; being opaque, the component relies on that
 * picture to cover its area.
 */
#include "FXMeterHOpaque.h"

FXMeterHOpaque::FXMeterHOpaque (juce::Image bg, juce::Image bar)
    : FXMeterH (std::move (bar), -70.0f)
{
    setOpaque (true);
    background = std::move (bg);
}

FXMeterHOpaque::~FXMeterHOpaque() = default;

void FXMeterHOpaque::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
    drawBars (g);
}
