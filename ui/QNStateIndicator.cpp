/*
 * Draws one half of a two-frame strip at full opacity, chosen by lit at the time of painting.
 */
#include "QNStateIndicator.h"

QNStateIndicator::QNStateIndicator (const char* data, int size) : QNImageControl (data, size) {}

QNStateIndicator::~QNStateIndicator() = default;

void QNStateIndicator::mouseDown (const juce::MouseEvent&) {}

void QNStateIndicator::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    drawFrame (g, image, lit ? image.getHeight() / 2 : 0, getWidth(), getHeight());
}
