/*
 * Paints a toggle from a picture strip whose frame count, judged against the button's height,
 * decides how the frame is chosen. paintButton() settles one opacity, uses it for the picture and
 * carries it over to the text, so that both dim together.
 */
#include "QNSimpleStateButton.h"

#include "QNImageControl.h"
#include "QNLookAndFeelWhite.h"

#include <BinaryDataCommon.h>

QNSimpleStateButton::QNSimpleStateButton (juce::Button::Listener* listener, const char* data, int size, bool)
    : hoverImage (QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_37, BinaryDataCommon::temp_binary_data_37Size)),
      stripImage (QNImageControl::loadImage (data, size))
{
    if (listener != nullptr)
        addListener (listener);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

QNSimpleStateButton::~QNSimpleStateButton() = default;

void QNSimpleStateButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    float opacity = isEnabled() ? 1.0f : 0.5f;
    g.setOpacity (opacity);
    const int frames = QNImageControl::frameCount (stripImage, getHeight());
    if (frames == 3)
    {
        // A strip 90 high has frames of 30; a press reads from row 60 and wins over hover.
        const int fh = stripImage.getHeight() / 3;
        QNImageControl::drawFrame (g, stripImage, (down ? 2 : (over ? 1 : 0)) * fh, stripImage.getWidth(), fh);
    }
    else if (frames == 2)
    {
        const int fh = stripImage.getHeight() / 2;
        if (over || down)
        {
            if (hoverImage.isValid())
                g.drawImageAt (hoverImage, 0, 0);
            else
                opacity = 0.75f;
            g.setOpacity (opacity);
        }
        QNImageControl::drawFrame (g, stripImage, getToggleState() ? fh : 0, stripImage.getWidth(), fh);
    }

    const auto text = getButtonText();
    if (text.isEmpty())
        return;
    auto& lf = getLookAndFeel();
    juce::Colour colour;
    // Compares the exact dynamic type, so a class derived from QNLookAndFeelWhite takes the other
    // branch.
    if (typeid (lf) == typeid (QNLookAndFeelWhite))
    {
        g.setFont (QNLookAndFeelV1::widgetFontInfo_.getFont());
        colour = down ? juce::Colours::white : juce::Colours::black;
    }
    else
    {
        colour = lf.findColour (juce::ToggleButton::textColourId);
    }
    // setColour() replaces the opacity set earlier, so it is multiplied into the colour: opaque
    // black at 0.5 comes out half transparent.
    g.setColour (colour.withMultipliedAlpha (opacity));
    g.drawText (juce::translate (text), 0, 0, getWidth(), getHeight(), juce::Justification::centred, true);
}
