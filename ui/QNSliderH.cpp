/*
 * Turns the knob into a horizontal bar: the constructor sets sideways dragging and keeps a copy of
 * the picture, from which paint() cuts the frame chosen by currentBarFrame().
 */
#include "QNSliderH.h"

#include "QNParam.h"

#include <BinaryDataCommon.h>

QNSliderH::QNSliderH (juce::Slider::Listener* listener, float, const char*, int, int, QNParameterList* list, QNParamRow index)
    : QNKnob (listener, 1.0, BinaryDataCommon::temp_binary_data_543, BinaryDataCommon::temp_binary_data_543Size, list, index)
{
    strip = image.createCopy();
    setSliderStyle (juce::Slider::RotaryHorizontalDrag);
    // A drag as long as the strip is wide covers the whole range.
    setMouseDragSensitivity (strip.isValid() ? strip.getWidth() : 100);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

QNSliderH::~QNSliderH() = default;

void QNSliderH::mouseDrag (const juce::MouseEvent& e)
{
    // Names QNSliderAndKnob directly, so its empty-range check still decides whether the drag
    // counts.
    QNSliderAndKnob::mouseDrag (e);
}

int QNSliderH::currentBarFrame() const
{
    const double lo = getMinimum(), hi = getMaximum();
    if (emptyRange || ! (hi > lo))
        return 0;
    const double t = juce::jlimit (0.0, 1.0, (getValue() - lo) / (hi - lo));
    // Rounds to the nearest frame: with 96 frames the middle of the range gives 47.5, so frame 48.
    return (int) std::round (t * (frameCount - 1));
}

void QNSliderH::enablementChanged()
{
    QNKnob::enablementChanged();
    repaint();
}

void QNSliderH::paint (juce::Graphics& g)
{
    if (! strip.isValid() || frameCount <= 0)
        return;
    const int fh = strip.getHeight() / frameCount;
    if (fh <= 0)
        return;
    // Greyed out while it takes no drag.
    g.setOpacity (! isEnabled() ? 0.3f : isMouseOver (true) ? 0.75f : 1.0f);
    // Negative when the bar is lower than a frame, which is then cut equally at top and bottom.
    const int y = (getHeight() - fh) / 2;
    g.drawImage (strip, 0, y, strip.getWidth(), fh, 0, currentBarFrame() * fh, strip.getWidth(), fh);
}
