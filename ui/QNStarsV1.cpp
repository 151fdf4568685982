#include "QNStarsV1.h"

#include "QNImageControl.h"

#include <BinaryDataCommon.h>

QNStarsV1::QNStarsV1 (juce::ChangeListener* listener)
    : starImage (QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_950, BinaryDataCommon::temp_binary_data_950Size))
{
    if (listener != nullptr)
        addChangeListener (listener);
    if (starImage.isValid())
        setSize (starImage.getWidth(), starImage.getHeight() / 6);
}

QNStarsV1::~QNStarsV1() = default;

void QNStarsV1::mouseDown (const juce::MouseEvent& e)
{
    ratingAtMouseDown = rating;
    if (rating == 0)
        return;
    if (e.mods.isRightButtonDown() || e.mods.isAltDown())
    {
        rating = 0;
        sendChangeMessage();
        repaint();
    }
}

void QNStarsV1::mouseDrag (const juce::MouseEvent& e)
{
    const int dx = juce::roundToInt (e.position.x - e.mouseDownPosition.x);
    const int w = starImage.isValid() ? starImage.getWidth() : getWidth();
    if (dx == 0 || w <= 0)
        return;
    const int r = juce::jlimit (0, 5, ratingAtMouseDown + (int) std::round ((float) dx * 5.0f / (float) w));
    if (r != rating)
    {
        rating = r;
        sendChangeMessage();
        repaint();
    }
}

void QNStarsV1::mouseUp (const juce::MouseEvent& e)
{
    // The rating lands where the button is let go, also when the pointer's
    // last move reached the window only with the release.
    mouseDrag (e);
}

void QNStarsV1::paint (juce::Graphics& g)
{
    if (! starImage.isValid() || starImage.getHeight() < 6)
        return;
    const int f = starImage.getHeight() / 6;
    // Centred in a taller place (a table cell gives its row's height).
    const juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (0, juce::jmax (0, (getHeight() - f) / 2));
    QNImageControl::drawFrame (g, starImage, f * juce::jlimit (0, 5, rating), starImage.getWidth(), f);
}
