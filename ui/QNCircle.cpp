/*
 * Paints the background, then the strip frame of each segment that isLit reports as lit.
 */
#include "QNCircle.h"

QNCircle::QNCircle (juce::Image background, juce::Image segmentStrip, int count, std::function<bool (int)> lit,
                    double angle)
    : backgroundImage (std::move (background)),
      segmentImage (std::move (segmentStrip)),
      segmentCount (juce::jmax (0, count)),
      isLit (std::move (lit)),
      segmentAngle (angle)
{
}

QNCircle::~QNCircle() = default;

void QNCircle::mouseDown (const juce::MouseEvent&)
{
    // The circle only shows its flags.
}

void QNCircle::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, 0, 0, w, h, 0, 0, w, h);
    if (! segmentImage.isValid() || ! isLit || h <= 0)
        return;
    // A frame must lie wholly inside the strip to be drawn: with a height of 100, a 1200 pixel
    // strip serves segments 0 to 11 and a segment 12 would stay dark.
    for (int i = 0; i < segmentCount; ++i)
        if (isLit (i) && (i + 1) * h <= segmentImage.getHeight())
            g.drawImage (segmentImage, 0, 0, w, h, 0, i * h, w, h);
}
