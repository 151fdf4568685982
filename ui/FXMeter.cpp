/*
 * Draws two vertical bars by copying matching slices of one full-scale picture, so a colour stays
 * at its level's position as the bar grows. barLength() turns a level into a pixel offset from
 * full scale, zero or negative up to the top, which drawBar() reads as hidden or lit rows.
 */
#include "FXMeter.h"

FXMeter::FXMeter (juce::Image image, float initialLevel)
    : leftLevel (initialLevel),
      rightLevel (initialLevel),
      imageWidth (image.isValid() ? image.getWidth() : 0),
      imageHeight (image.isValid() ? image.getHeight() : 0),
      barImage (std::move (image))
{
}

FXMeter::~FXMeter() = default;

int FXMeter::barLength (float v) const
{
    if (std::isnan (v) || v <= floor)
        return -imageHeight;
    if (std::isinf (v))
        v = top;
    // With a height of 120 and the default range, -15 dB gives 120 x (-15 / 60) = -30.
    return (int) ((float) imageHeight * ((v - top) * scale));
}

void FXMeter::drawBar (juce::Graphics& g, int x, float level) const
{
    if (imageWidth <= 0 || imageHeight <= 0)
        return;
    const int n = barLength (level);
    if (fromBottom)
    {
        // For n = -30 and a height of 120, the top 30 rows are skipped and 90 are lit; a positive
        // n counts as a full bar.
        const int lit = imageHeight + juce::jmin (n, 0);
        const int skip = juce::jmax (-n, 0);
        if (lit > 0)
            g.drawImage (barImage, x, skip, imageWidth, lit, 0, skip, imageWidth, lit);
    }
    else
    {
        // Growing from the top, the same n = -30 lights the first 30 rows.
        const int length = juce::jmin (juce::jmax (-n, 0), imageHeight);
        if (length > 0)
            g.drawImage (barImage, x, 0, imageWidth, length, 0, 0, imageWidth, length);
    }
}

void FXMeter::paint (juce::Graphics& g)
{
    drawBar (g, 0, leftLevel);
    drawBar (g, getWidth() - imageWidth, rightLevel);
}
