/*
 * Adds a hover picture and its own painting to the popup button, while the menu handling stays
 * inherited.
 */
#include "QNPopUpClickButtonV1.h"

#include <BinaryDataCommon.h>

QNPopUpClickButtonV1::QNPopUpClickButtonV1 (juce::Button::Listener* listener, const char* data, int size,
                                            const juce::String* texts, int count)
    : QNPopUpClickButton (listener, data, size, texts, count)
{
    hoverImage = loadImage (BinaryDataCommon::temp_binary_data_37, BinaryDataCommon::temp_binary_data_37Size);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

QNPopUpClickButtonV1::~QNPopUpClickButtonV1() = default;

void QNPopUpClickButtonV1::paintButton (juce::Graphics& g, bool over, bool down)
{
    const float opacity = isEnabled() ? 1.0f : 0.5f;
    // This opacity applies to the overlay; the frame and caption get the same value as an
    // argument. The overlay goes first so that they are drawn on top of it.
    g.setOpacity (opacity);
    if ((over || down) && hoverImage.isValid())
        g.drawImageAt (hoverImage, 0, 0);
    paintFrameAndCaption (g, down, opacity);
}
