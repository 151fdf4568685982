/*
 * Shows a parameter as a toggle state. The constructor and update read it from the list without
 * notifying the button's listeners, so a change that comes from the parameter is not sent back as
 * a click; a reset press does notify them, synchronously.
 */
#include "FXStateButton.h"

#include "QNControlGestures.h"
#include "QNParam.h"
#include "QNParameterList.h"

FXStateButton::FXStateButton (juce::Button::Listener* listener, const char* data, int size, QNParameterList* list, QNParamRow index, bool)
    : QNSimpleStateButton (listener, data, size),
      QNAutomationControl (list, index, QNControlGestures::changeListenerOf (listener))
{
    if (paramList != nullptr && ! index.isNone())
        setToggleState (paramList->getParameter (index) >= 0.5f, juce::dontSendNotification);
    if (boundParam != nullptr)
        setTooltip (boundParam->tooltip);
}

FXStateButton::~FXStateButton() = default;

void FXStateButton::mouseDown (const juce::MouseEvent& e)
{
    if (QNControlGestures::canReset (*this, e.mods))
    {
        setToggleState (boundParam->defaultValue >= 0.5f, juce::sendNotificationSync);
        return;
    }
    if (QNControlGestures::canAssign (*this, e.mods))
    {
        popUpAutomationWindow();
        return;
    }
    // Presses that reset or opened the window have returned above, so the base class does not
    // handle them as well.
    QNSimpleStateButton::mouseDown (e);
}

void FXStateButton::update()
{
    if (paramList == nullptr)
        return;
    setToggleState (paramList->getParameter (paramIndex) >= 0.5f, juce::dontSendNotification);
    sendChangeMessage();
}
