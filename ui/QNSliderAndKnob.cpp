/*
 * Keeps a slider in step with one parameter of a list. The constructor and rebind() take range,
 * value and tooltip through takeRangeFromParameter(); update() later fetches the value alone. Both
 * set the value without notification, so one that comes from the parameter does not reach the
 * slider listeners as a user's change.
 */
#include "QNSliderAndKnob.h"

#include "QNControlGestures.h"
#include "QNParam.h"
#include "QNParameterList.h"
#include "QNSliderAndKnobLabel.h"

QNSliderAndKnob::QNSliderAndKnob (juce::Slider::Listener* listener, double step, const char* data, int size,
                                  QNParameterList* list, QNParamRow index, juce::String t1, juce::String t2)
    : QNImageControl (data, size),
      QNAutomationControl (list, index, QNControlGestures::changeListenerOf (listener)),
      text1 (std::move (t1)),
      text2 (std::move (t2))
{
    if (listener != nullptr)
        addListener (listener);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setMouseDragSensitivity (100);
    takeRangeFromParameter (step);
}

QNSliderAndKnob::~QNSliderAndKnob()
{
    // The label may have moved on to another control, so only a link that still points here is
    // cut.
    if (valueLabel != nullptr && valueLabel->owner == this)
        valueLabel->owner = nullptr;
}

void QNSliderAndKnob::takeRangeFromParameter (double step)
{
    if (paramList == nullptr || boundParam == nullptr)
        return;
    const double lo = boundParam->min, hi = boundParam->max;
    // A parameter with a single value gets a nominal range of one unit so that the
    // slider's proportions stay finite; the control then ignores drags.
    emptyRange = ! (hi > lo);
    // A parameter fixed at 3 gets the range 3 to 4 here.
    setRange (lo, emptyRange ? lo + 1.0 : hi, step);
    setValue (paramList->getParameter (paramIndex), juce::dontSendNotification);
    setTooltip (boundParam->tooltip);
}

void QNSliderAndKnob::rebind (QNParameterList* list, QNParamRow index, juce::ChangeListener* listener)
{
    bindToParameter (list, index, listener);
    takeRangeFromParameter (getInterval());
}

void QNSliderAndKnob::mouseDown (const juce::MouseEvent& e)
{
    if (QNControlGestures::canAssign (*this, e.mods))
        popUpAutomationWindow();
    else if (QNControlGestures::canReset (*this, e.mods))
        setValue (boundParam->defaultValue, juce::sendNotificationAsync);
    // Comes after the reset because the base class takes the current value as the start of the
    // drag.
    juce::Slider::mouseDown (e);
}

void QNSliderAndKnob::mouseDrag (const juce::MouseEvent& e)
{
    // The nominal unit of an empty range would let a drag reach values the parameter does not
    // have.
    if (! emptyRange)
        juce::Slider::mouseDrag (e);
}

void QNSliderAndKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
{
    if (! emptyRange)
        juce::Slider::mouseWheelMove (e, w);
}

void QNSliderAndKnob::valueChanged()
{
    if (valueLabel != nullptr)
        valueLabel->setText (juce::String (getValue(), QNControlGestures::decimalsForStep (getInterval())),
                             juce::dontSendNotification);
}

void QNSliderAndKnob::update()
{
    if (paramList == nullptr)
        return;
    setValue (paramList->getParameter (paramIndex), juce::dontSendNotification);
    // A silent setValue() does not call valueChanged(), so the read-out is refreshed by hand.
    valueChanged();
    sendChangeMessage();
}

int QNSliderAndKnob::frameForValue (int n) const
{
    const double lo = getMinimum(), hi = getMaximum(), v = getValue();
    if (n <= 1 || emptyRange || ! (hi > lo) || ! std::isfinite (v))
        return 0;
    // With 11 frames over 0 to 10, a value of 9.9 gives frame 9; the last frame shows only at the
    // maximum.
    return juce::jlimit (0, n - 1, (int) ((n - 1) * (v - lo) / (hi - lo)));
}
