/*
 * Draws its background picture, then FXMeter's two vertical bars; JUCE skips painting behind it
 * because it is opaque.
 */
#include "FXMeterOpaque.h"

FXMeterOpaque::FXMeterOpaque (juce::Image bg, juce::Image bar)
    : FXMeter (std::move (bar), -70.0f),
      background (std::move (bg))
{
    setOpaque (true);
}

FXMeterOpaque::~FXMeterOpaque() = default;

void FXMeterOpaque::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
    FXMeter::paint (g);
}
