/*
 * Draws two horizontal bars by copying the leading columns of the bar picture, with barColumns()
 * mapping a level to the number shown.
 */
#include "FXMeterH.h"

FXMeterH::~FXMeterH() = default;

int FXMeterH::barColumns (float v) const
{
    if (std::isnan (v) || v <= floor)
        return 0;
    if (std::isinf (v))
        return imageWidth;
    // A 200-pixel picture at -30 dB over the default range shows 100 columns; levels above the top
    // stop at the full width.
    return juce::jmin (imageWidth, (int) ((float) imageWidth * ((v - floor) * scale)));
}

void FXMeterH::paint (juce::Graphics& g)
{
    drawBars (g);
}

void FXMeterH::drawBars (juce::Graphics& g) const
{
    if (imageWidth <= 0 || imageHeight <= 0)
        return;
    const int left = barColumns (leftLevel), right = barColumns (rightLevel);
    if (left > 0)
        g.drawImage (barImage, 0, 0, left, imageHeight, 0, 0, left, imageHeight);
    if (right > 0)
        g.drawImage (barImage, 0, getHeight() - imageHeight, right, imageHeight, 0, 0, right, imageHeight);
}
