/*
 * Splits a strip into upper and lower halves; if it fails to load or is under two rows high, both
 * frames stay null and radius 0.
 */
#include "QNPoint.h"

#include "QNImageControl.h"

QNPoint::QNPoint (const char* data, int size)
{
    const auto image = QNImageControl::loadImage (data, size);
    if (image.isValid() && image.getHeight() >= 2)
    {
        const int h = image.getHeight() / 2;
        normalFrame = image.getClippedImage ({ 0, 0, image.getWidth(), h });
        highlightedFrame = image.getClippedImage ({ 0, h, image.getWidth(), h });
        radius = image.getWidth() / 2;
    }
}
