/*
 * Splits one picture into an upper and a lower half when the point is built, and paints the half
 * that the highlighted flag selects at the component's origin.
 */
#include "FXRoundPoint.h"

namespace
{
juce::Image pointFrameHalf (const juce::Image& image, bool lower)
{
    if (! image.isValid() || image.getHeight() < 2)
        return {};
    // An odd height loses its last row: 41 rows give two frames of 20.
    const int h = image.getHeight() / 2;
    return image.getClippedImage ({ 0, lower ? h : 0, image.getWidth(), h });
}
} // namespace

FXRoundPoint::FXRoundPoint (juce::Image image)
    : QNTransparentComponent (image.isValid() ? image.getWidth() : 0, image.isValid() ? image.getHeight() / 2 : 0),
      pointImage (image),
      normalFrame (pointFrameHalf (image, false)),
      highlightedFrame (pointFrameHalf (image, true))
{
}

FXRoundPoint::~FXRoundPoint() = default;

void FXRoundPoint::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    const auto& frame = highlighted ? highlightedFrame : normalFrame;
    if (frame.isValid())
        g.drawImageAt (frame, 0, 0);
}

void FXRoundPoint::resized()
{
    repaint();
}
