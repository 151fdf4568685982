/*
 * Paints a film-strip knob and carries linked knobs along when it moves. lastValue holds the value
 * from which the next move is measured, so each path that changes the value must bring it up to
 * date.
 */
#include "QNKnob.h"

#include "QNParameterList.h"

QNKnob::QNKnob (juce::Slider::Listener* listener, double step, const char* data, int size,
                QNParameterList* list, QNParamRow index, juce::String t1, juce::String t2)
    : QNSliderAndKnob (listener, step, data, size, list, index, std::move (t1), std::move (t2))
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    lastValue = getValue();
}

QNKnob::~QNKnob() = default;

int QNKnob::currentFrame() const
{
    // The knob of this name uses just two frames of its strip; the value is truncated, so 0.9
    // still shows frame 12.
    if (getName() == "JC120 Chorus Knob")
        return (int) getValue() == 0 ? 12 : 18;
    return frameForValue (frameCount (image, getHeight()));
}

void QNKnob::paint (juce::Graphics& g)
{
    const int n = frameCount (image, getHeight());
    if (n <= 0)
        return;
    const bool disabled = ! isEnabled() || (getParentComponent() != nullptr && ! getParentComponent()->isEnabled());
    g.setOpacity (disabled || isMouseOver (true) ? 0.75f : 1.0f);
    drawFrame (g, image, currentFrame() * getHeight(), getWidth(), getHeight());
}

void QNKnob::valueChanged()
{
    const double delta = getValue() - lastValue;

    for (auto* other : linkedKnobs)
    {
        const double target = other->getValue() + delta;
        if (target < other->getMinimum() || target > other->getMaximum())
        {
            const double bound = target < other->getMinimum() ? other->getMinimum() : other->getMaximum();
            // lastValue is still the old value here, so this call re-enters valueChanged with the
            // shortened move, and the outer call must return. From 0.5 to 0.9 with a linked knob
            // at 0.8 and a maximum of 1, the target 1.2 is too far, so this knob is set back to
            // 0.7.
            setValue (lastValue + (bound - other->getValue()), juce::sendNotificationSync);
            return;
        }
    }

    lastValue = getValue();
    for (auto* other : linkedKnobs)
        other->setValue (other->getValue() + delta, juce::sendNotificationAsync);
    QNSliderAndKnob::valueChanged();
}

void QNKnob::update()
{
    if (paramList == nullptr)
        return;
    setValue (paramList->getParameter (paramIndex), juce::dontSendNotification);
    // Without notification valueChanged does not run, so lastValue is set here; otherwise the next
    // drag would add the refresh to the linked knobs' move.
    lastValue = getValue();
    QNSliderAndKnob::valueChanged();
    sendChangeMessage();
}
