/*
 * Maps the slider's value to the top of an image thumb and vertical drags back to values, both
 * scaled by travel, which resized computes. A press on the thumb stores the value of that moment;
 * drag steps add the distance since the press to that stored value, so rounding does not build up
 * from step to step. Steps set the value without notification and call the listener directly,
 * between its drag start and drag end.
 */
#include "FXSlider.h"

#include "QNControlGestures.h"
#include "QNParam.h"

#include <BinaryDataCommon.h>

FXSlider::FXSlider (juce::Slider::Listener* l, double, const char*, int, QNParameterList* list, QNParamRow index)
    : QNSlider (l, (double) 0.1f, BinaryDataCommon::temp_binary_data_51, BinaryDataCommon::temp_binary_data_51Size, list, index),
      listener (l)
{
}

FXSlider::~FXSlider() = default;

void FXSlider::resized()
{
    // Zero or negative when the thumb is at least as tall as the component; thumbTop and mouseDrag
    // test for that before they use it.
    travel = getHeight() - image.getHeight();
}

float FXSlider::thumbTop() const
{
    const float lo = (float) getMinimum();
    const float range = juce::jmax ((float) getMaximum(), lo) - lo;
    if (travel <= 0)
        return 0.0f;
    if (emptyRange || ! (range > 0.0f))
        return (float) travel;
    const float v = juce::jmax ((float) getValue(), lo);
    // Higher values sit higher: with travel 100 and a range of 0 to 10, a value of 2.5 gives 100 -
    // 0.25 * 100 = 75.
    return juce::jmax (0.0f, (float) travel - (v - lo) / range * (float) travel);
}

void FXSlider::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    repaint();
}

void FXSlider::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void FXSlider::mouseDown (const juce::MouseEvent& e)
{
    dragging = false;
    if (boundParam != nullptr && ! paramIndex.isNone())
    {
        if (QNControlGestures::canReset (*this, e.mods))
        {
            setValue (boundParam->defaultValue, juce::sendNotificationAsync);
            return;
        }
        if (QNControlGestures::canAssign (*this, e.mods))
        {
            popUpAutomationWindow();
            return;
        }
    }

    if (travel <= 0 || ! image.isValid() || emptyRange)
        return;

    // Cut to whole pixels as in paint, so the press is tested against the rows where the thumb is
    // drawn.
    const int y0 = (int) thumbTop();
    const int py = juce::roundToInt (e.position.y);
    if (py >= y0 && py < y0 + image.getHeight())
    {
        dragging = true;
        valueAtPress = getValue();
        lastDragDy = 0;
        if (listener != nullptr)
            listener->sliderDragStarted (this);
    }
}

void FXSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || travel <= 0)
        return;
    const int dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
    if (dy == lastDragDy)
        return;
    lastDragDy = dy;
    const float lo = (float) getMinimum(), hi = (float) getMaximum();
    const float range = juce::jmax (hi, lo) - lo;
    // Moving up makes dy negative, hence the sign: with travel 100, a range of 0 to 10 and 5 at
    // the press, 20 pixels up give 2 + 5 = 7.
    const float v = juce::jlimit (lo, juce::jmax (hi, lo), range * ((float) -dy / (float) travel) + (float) valueAtPress);
    setValue (v, juce::dontSendNotification);
    if (listener != nullptr)
        listener->sliderValueChanged (this);
    repaint();
}

void FXSlider::mouseUp (const juce::MouseEvent& e)
{
    // Only a started drag is ended: a lone end would unbalance the host's gestures.
    if (! dragging)
        return;
    // The value lands where the button is let go, also when the pointer's
    // last move reached the window only with the release; the host hears it
    // before the gesture ends.
    mouseDrag (e);
    dragging = false;
    if (listener != nullptr)
        listener->sliderDragEnded (this);
}

void FXSlider::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;
    g.setOpacity (isMouseOver (true) ? 0.75f : 1.0f);
    g.drawImageAt (image, 0, (int) thumbTop());
}
