/*
 * Shows a parameter as text and turns drags, typed entries and reset clicks into start, value and
 * end calls on the listener. A press first notes the starting value in drag; the release then
 * either finishes a drag or, if none began, opens the inline editor. The flags modifierClick,
 * editing and active decide which mouse steps are ignored. In the other direction, update and
 * rebind read the parameter back without telling the slider's listener. Painting takes its text
 * from displayText and its font and colour from the base class.
 */
#include "QNTextSlider.h"

#include "QNControlGestures.h"
#include "QNImageControl.h"
#include "QNParam.h"
#include "QNParameterList.h"

#include <cmath>

QNTextSlider::QNTextSlider (juce::Slider::Listener* l, double step, const char* data, int size,
                            QNParameterList* list, QNParamRow index, const juce::String& name, bool isLog)
    : QNAutomationControl (list, index, QNControlGestures::changeListenerOf (l)),
      listener (l),
      logarithmic (isLog)
{
    setName (name);
    if (data != nullptr && size > 0)
        backgroundImage = QNImageControl::loadImage (data, size);
    // Registered as a slider listener as well, so a synchronous setValue reaches it by itself,
    // while mouseDrag sets the value silently and calls it by hand.
    if (listener != nullptr)
        addListener (listener);

    takeRangeFromParameter (step);
    if (paramList == nullptr)
        setValue (0.0, juce::dontSendNotification);

    QNValueBox::addEditorLabel (*this, valueLabel, this);
    decimals = QNValueBox::decimalsOf (step);
    QNValueBox::setUpSlider (*this);
    setTextBoxIsEditable (true);
}

QNTextSlider::~QNTextSlider()
{
    valueLabel.removeListener (this);
}

void QNTextSlider::takeRangeFromParameter (double step)
{
    if (paramList == nullptr || boundParam == nullptr)
        return;
    const double lo = boundParam->min, hi = boundParam->max;
    // The range must not be empty, so equal or reversed limits get a width of 1: limits 3 and 3
    // become 3 to 4.
    setRange (lo, hi > lo ? hi : lo + 1.0, step);
    // Only positive limits have logarithms: 20 and 20000 give about 1.3 and 4.3. If the two logs
    // were never set, both are 0 and mouseDrag asks for a linear drag.
    if (logarithmic && lo > 0.0 && hi > 0.0)
    {
        logMinimum = (float) std::log10 (lo);
        logMaximum = (float) std::log10 (hi);
    }
    setValue (paramList->getParameter (paramIndex), juce::dontSendNotification);
    setTooltip (boundParam->tooltip);
}

void QNTextSlider::rebind (QNParameterList* list, QNParamRow index, juce::ChangeListener* changeListener)
{
    bindToParameter (list, index, changeListener);
    // The interval is carried over to the new parameter, and decimals stays as the constructor set
    // it.
    takeRangeFromParameter (getInterval());
    repaint();
}

void QNTextSlider::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    repaint();
}

void QNTextSlider::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void QNTextSlider::mouseDown (const juce::MouseEvent& e)
{
    drag.press (getValue(), logarithmic, logMinimum);

    // Cleared at each press. When set below, it keeps the drag and the release of this same click
    // from changing the value or opening the editor.
    modifierClick = false;
    if (QNControlGestures::canAssign (*this, e.mods))
    {
        popUpAutomationWindow();
        modifierClick = true;
    }
    else if (QNControlGestures::canReset (*this, e.mods))
    {
        if (listener != nullptr)
            listener->sliderDragStarted (this);
        // Sent synchronously so the listener hears the default value between drag start and drag
        // end; an asynchronous message would come after the end.
        setValue (boundParam->defaultValue, juce::sendNotificationSync);
        if (listener != nullptr)
            listener->sliderDragEnded (this);
        modifierClick = true;
    }
}

void QNTextSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! active || modifierClick || editing || ! e.mouseWasDraggedSinceMouseDown())
        return;

    drag.step (*this, listener);

    const int dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
    if (dy == 0)
        return;
    const double newValue = drag.valueAt (*this, logarithmic && logMaximum > logMinimum, dy);

    const double before = getValue();
    setValue (newValue, juce::dontSendNotification);
    // The delta is what actually changed, after the slider clamped and snapped.
    if (logarithmic)
        valueDelta = drag.valueAtPress != 0.0 ? getValue() / drag.valueAtPress : 1.0;
    else
        valueDelta = getValue() - drag.valueAtPress;
    dirty = false;
    // Called only when the held value moved, so dragging on beyond a range end, or within one
    // step, sends nothing.
    if (listener != nullptr && getValue() != before)
        listener->sliderValueChanged (this);
}

void QNTextSlider::mouseUp (const juce::MouseEvent& e)
{
    if (editing || modifierClick || ! active)
        return;
    // The value lands where the button is let go, also when the pointer's
    // last move reached the window only with the release; the listener hears
    // it before the drag ends. A release with no drag before it is a click.
    if (drag.started)
    {
        mouseDrag (e);
        drag.finish (*this, listener);
        return;
    }
    if (! isEnabled())
        return;

    // Set before the editor opens, so paint leaves the value text out while the editor shows it.
    editing = true;
    repaint();
    QNValueBox::openEditor (valueLabel, formatValue (getValue()));
}

// Left empty so that the slider's own double-click action does not run.
void QNTextSlider::mouseDoubleClick (const juce::MouseEvent&) {}

void QNTextSlider::labelTextChanged (juce::Label* label)
{
    const auto text = label->getText().trimStart();
    auto p = text.getCharPointer();
    // Text after the number is ignored, so "12.5 Hz" reads as 12.5. A lone "-" or "." has no digit
    // and is refused.
    const bool isNumber = text.isNotEmpty() && (juce::CharacterFunctions::isDigit (*p) || *p == '-' || *p == '.')
                          && text.containsAnyOf ("0123456789");

    if (isNumber)
    {
        drag.valueAtPress = getValue();
        if (listener != nullptr)
            listener->sliderDragStarted (this);
        const double typed = juce::CharacterFunctions::readDoubleValue (p);
        // The listener reads the delta while it hears the new value: it is
        // the typed value as the slider will hold it (clamped, snapped).
        valueDelta = constrained (typed) - drag.valueAtPress;
        setValue (typed, juce::sendNotificationSync);
        valueDelta = getValue() - drag.valueAtPress;
        if (listener != nullptr)
            listener->sliderDragEnded (this);
    }

    // Also reached after a refused entry, so the label goes and the unchanged value shows again.
    valueLabel.setVisible (false);
    drag.started = false;
    repaint();
}

void QNTextSlider::editorHidden (juce::Label*, juce::TextEditor&)
{
    // Cleared here and not in labelTextChanged, because JUCE's label reports a text change only if
    // the text differs, but reports the editor closing either way.
    editing = false;
    valueLabel.setVisible (false);
    repaint();
}

void QNTextSlider::update()
{
    if (paramList == nullptr)
        return;
    // Silent for the slider's listener, which writes the parameter and would otherwise write back
    // what was just read.
    setValue (paramList->getParameter (paramIndex), juce::dontSendNotification);
    sendChangeMessage();
}

void QNTextSlider::setActive (bool shouldBeActive)
{
    active = shouldBeActive;
    repaint();
}

void QNTextSlider::setSuffix (const juce::String& s)
{
    setTextValueSuffix (s);
    valueLabel.suffix = s;
    repaint();
}

double QNTextSlider::constrained (double v) const
{
    const double lo = getMinimum(), hi = getMaximum(), step = getInterval();
    if (! std::isfinite (v))
        return getValue();
    // Steps count from the minimum, not from zero: with minimum 1 and step 0.5, 2.3 lies 2.6 steps
    // up, rounds to 3 steps and becomes 2.5.
    if (step > 0.0)
        v = lo + step * std::floor ((v - lo) / step + 0.5);
    return juce::jlimit (lo, hi, v);
}

juce::String QNTextSlider::formatValue (double v) const
{
    if (decimals <= 0)
        return juce::String ((int) v);
    // A value that rounds to zero reads "0.0", never "-0.0".
    const double scale = std::pow (10.0, decimals);
    // With one decimal, -0.04 scales to -0.4 and rounds to negative zero, which compares equal to
    // 0.0 and is replaced by it.
    const double shown = std::round (v * scale) / scale;
    return juce::String (shown == 0.0 ? 0.0 : shown, decimals);
}

juce::String QNTextSlider::displayText() const
{
    if (! active && ! alwaysShowValue)
        return "--";
    auto text = formatValue (getValue());
    if (getTextValueSuffix().isNotEmpty())
        text << " " << getTextValueSuffix();
    return text;
}

void QNTextSlider::resized()
{
    juce::Slider::resized();
    valueLabel.setBounds (getLocalBounds());
}

void QNTextSlider::paint (juce::Graphics& g)
{
    const int h = getHeight();
    if (backgroundImage.isValid() && h > 0)
    {
        // The image is a vertical strip of frames as tall as the control. At height 26, a 52-pixel
        // image gives the top frame at rest and the second under the pointer or while editing; a
        // 26-pixel image appears only in the latter two cases.
        const int n = backgroundImage.getHeight() / h;
        if (editing || isMouseOver (true))
        {
            if (n >= 2)
                QNImageControl::drawFrame (g, backgroundImage, h, backgroundImage.getWidth(), h);
            else
                g.drawImageAt (backgroundImage, 0, 0);
        }
        else if (backgroundImage.getHeight() == 2 * h)
        {
            QNImageControl::drawFrame (g, backgroundImage, 0, backgroundImage.getWidth(), h);
        }
    }
    if (editing)
        return;

    g.setFont (effectiveFont());
    g.setColour (effectiveColour().withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.drawText (displayText(), getLocalBounds(), juce::Justification::centred, true);
}
