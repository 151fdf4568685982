/*
 * Shows a parameter as an on/off button and keeps a lamp in step with it. The constructor and
 * update() read the parameter without a click being reported, and update() then sends a change
 * message; a reset by mouse goes the other way, to the button's listeners. These paths end in
 * buttonStateChanged(), which copies the toggle to the lamp.
 */
#include "QNStateButton.h"

#include "QNControlGestures.h"
#include "QNParam.h"
#include "QNParameterList.h"

QNStateButton::QNStateButton (juce::Button::Listener* listener, const char* data, int size, QNParameterList* list, QNParamRow index,
                              QNStateIndicator* lamp, const juce::String& caption, bool)
    : juce::ToggleButton (juce::String()),
      QNImageControl (data, size),
      QNAutomationControl (list, index, QNControlGestures::changeListenerOf (listener)),
      indicator (lamp)
{
    setButtonText (caption);
    if (listener != nullptr)
        addListener (listener);
    if (paramList != nullptr && boundParam != nullptr)
    {
        setToggleState (isOn (paramList->getParameter (index)), juce::dontSendNotification);
        // Called outright, because a button already in the right state reports no change and the
        // lamp would keep its old state.
        buttonStateChanged();
        setTooltip (boundParam->tooltip);
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

QNStateButton::~QNStateButton() = default;

void QNStateButton::mouseDown (const juce::MouseEvent& e)
{
    if (QNControlGestures::canAssign (*this, e.mods))
    {
        popUpAutomationWindow();
        // The base class does not see this press, so it cannot become a click that flips the
        // toggle.
        return;
    }
    if (QNControlGestures::canReset (*this, e.mods))
    {
        const bool on = isOn (boundParam->defaultValue);
        // A default of 1.0 turns an off button on and reports it; a button already on sends
        // nothing.
        if (on != getToggleState())
        {
            setToggleState (on, juce::sendNotificationSync);
            buttonStateChanged();
        }
        return;
    }
    juce::ToggleButton::mouseDown (e);
}

void QNStateButton::update()
{
    if (paramList == nullptr)
        return;
    setToggleState (isOn (paramList->getParameter (paramIndex)), juce::dontSendNotification);
    buttonStateChanged();
    sendChangeMessage();
}

void QNStateButton::buttonStateChanged()
{
    if (indicator != nullptr)
    {
        indicator->lit = getToggleState();
        indicator->repaint();
    }
}

void QNStateButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const int h = getHeight();
    const int frames = frameCount (image, h);
    if (! isEnabled())
        g.setOpacity (0.5f);
    if (frames == 3)
    {
        // Hover shows only while off: at a height of 20, on reads from row 40 either way.
        const int frame = getToggleState() ? 2 : (highlighted ? 1 : 0);
        g.drawImage (image, 0, 0, getWidth(), h, 0, frame * h, image.getWidth(), h);
    }
    else if (frames >= 1 && image.isValid())
    {
        const int fh = image.getHeight() / 2;
        // Both factors apply together: highlighted and disabled would give 0.75 x 0.5 = 0.375.
        g.setOpacity ((highlighted ? 0.75f : 1.0f) * (isEnabled() ? 1.0f : 0.5f));
        drawFrame (g, image, getToggleState() ? fh : 0, image.getWidth(), fh);
    }
    const auto text = getButtonText();
    if (text.isNotEmpty())
    {
        g.setFont (textFont);
        // The text dims for a disabled button but not for hover.
        g.setColour (textColour.withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
        g.drawText (juce::translate (text), textOffsetX, textOffsetY, getWidth(), getHeight(), textJustification, true);
    }
}
