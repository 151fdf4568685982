/*
 * Font and colour are settled separately and anew at each call, so a slider can override one and
 * take the other from the skin, and a changed look-and-feel counts from the next call.
 */
#include "QNTextSliderBase.h"

#include "QNLookAndFeelV1.h"

QNTextSliderBase::QNTextSliderBase() = default;
QNTextSliderBase::~QNTextSliderBase() = default;

juce::Font QNTextSliderBase::effectiveFont()
{
    if (fontOverride)
        return font;
    if (auto* skin = dynamic_cast<QNLookAndFeelV1*> (&getLookAndFeel()))
        return skin->getTextSliderFont();
    return QNLookAndFeelV1::widgetFontInfo_.getFont();
}

juce::Colour QNTextSliderBase::effectiveColour()
{
    if (colourOverride)
        return colour;
    if (auto* skin = dynamic_cast<QNLookAndFeelV1*> (&getLookAndFeel()))
        return skin->getTextSliderColour();
    return juce::Colour (0xffdcdcdc);
}
