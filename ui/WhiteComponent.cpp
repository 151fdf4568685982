/*
 * Draws a card whose band outlines are computed in resized() and merely filled in paint(), so a
 * subclass that skips resized() here loses its bands. The bands keep 11 pixels from the edges and
 * the card 10, which leaves a one-pixel rim of card colour around them.
 */
#include "WhiteComponent.h"

WhiteComponent::WhiteComponent (juce::Component* target, bool bottomBand)
    : DraggableComponent (target), hasBottomBand (bottomBand)
{
}

WhiteComponent::~WhiteComponent() = default;

juce::Path WhiteComponent::makeTopBand (int width)
{
    const float w = (float) width;
    juce::Path p;
    // Runs up the left side, along y 11 and down the right, with small curves at the upper
    // corners; at width 400 it spans x 11 to 389.
    p.startNewSubPath (11, 59);
    p.lineTo (11, 14);
    p.quadraticTo (13, 13, 14, 11);
    p.lineTo (w - 14, 11);
    p.quadraticTo (w - 13, 13, w - 11, 14);
    p.lineTo (w - 11, 59);
    p.closeSubPath();
    return p;
}

void WhiteComponent::resized()
{
    topBand = makeTopBand (getWidth());
    if (hasBottomBand)
    {
        const float w = (float) getWidth(), h = (float) getHeight();
        bottomBand.clear();
        // At height 300 this band spans y 240 to 289.
        bottomBand.startNewSubPath (11, h - 60);
        bottomBand.lineTo (11, h - 14);
        bottomBand.quadraticTo (14, h - 13, 14, h - 11);
        bottomBand.lineTo (w - 14, h - 11);
        bottomBand.quadraticTo (w - 13, h - 13, w - 11, h - 14);
        bottomBand.lineTo (w - 11, h - 60);
        bottomBand.closeSubPath();
    }
}

void WhiteComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // A component narrower or lower than 20 pixels gives an empty card, not a negative size.
    const juce::Rectangle<int> card (10, 10, juce::jmax (0, w - 20), juce::jmax (0, h - 20));
    shadow.drawForRectangle (g, card);
    g.setColour (cardColour);
    g.fillRoundedRectangle (card.toFloat(), 6.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8e8e8), 0.0f, 1.0f, juce::Colour (0xffd0d0d0), 0.0f, 49.0f, false));
    g.fillPath (topBand);
    if (hasBottomBand)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8e8e8), 0.0f, (float) h - 50.0f,
                                                 juce::Colour (0xffd0d0d0), 0.0f, (float) h - 1.0f, false));
        g.fillPath (bottomBand);
    }
}
