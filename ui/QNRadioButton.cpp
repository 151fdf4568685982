/*
 * Keeps a group of buttons in step with one parameter value through their shared manager. Each
 * button joins the manager when built and leaves it when destroyed; clicks and parameter updates
 * both store the choice there. Parameter updates also switch on the matching member, without
 * notifying button listeners.
 */
#include "QNRadioButton.h"

#include "QNControlGestures.h"
#include "QNParam.h"
#include "QNParameterList.h"

QNRadioButton::QNRadioButton (juce::Button::Listener* listener, QNRadioButtonManager* m, int r, const char* data, int size,
                              QNParameterList* list, QNParamRow paramIndex, const juce::String& caption, QNStateIndicator* indicator)
    : QNStateButton (listener, data, size, list, paramIndex, indicator, caption),
      manager (m),
      radioIndex (r)
{
    if (boundParam != nullptr)
    {
        // The added 1 keeps row 0 from getting group id 0, which JUCE reads as no group.
        setRadioGroupId (paramIndex.index() + 1);
        setToggleState (QNControlGestures::truncate (paramList->getParameter (paramIndex)) == radioIndex, juce::dontSendNotification);
    }
    if (manager != nullptr)
    {
        // Buttons must be built in the order of their values, because showValue finds a member by
        // its position.
        manager->buttons.add (this);
        if (boundParam != nullptr)
            manager->selectedIndex = QNControlGestures::truncate (paramList->getParameter (paramIndex));
    }
    textOffsetX = -2;
    textOffsetY = -1;
}

QNRadioButton::~QNRadioButton()
{
    if (manager != nullptr)
        manager->buttons.removeAllInstancesOf (this);
}

void QNRadioButton::showValue (float v)
{
    const int value = QNControlGestures::truncate (v);
    if (manager == nullptr)
    {
        setToggleState (value == radioIndex, juce::dontSendNotification);
        return;
    }
    manager->selectedIndex = value;
    if (value < 0)
    {
        // A negative value stands for no choice, so every member goes off.
        for (auto* b : manager->buttons)
            b->setToggleState (false, juce::dontSendNotification);
        return;
    }
    // Positions count from the parameter's minimum: with a minimum of 1, value 3 is buttons[2].
    const int first = manager->buttons.isEmpty() || manager->buttons[0]->boundParam == nullptr
                          ? 0
                          : QNControlGestures::truncate (manager->buttons[0]->boundParam->min);
    // juce::Array gives null for an index outside it, so a value beyond the group switches
    // nothing.
    if (auto* member = manager->buttons[value - first])
        member->setToggleState (true, juce::dontSendNotification);
}

void QNRadioButton::mouseDown (const juce::MouseEvent& e)
{
    if (QNControlGestures::canAssign (*this, e.mods))
    {
        popUpAutomationWindow();
        return;
    }
    if (QNControlGestures::canReset (*this, e.mods))
    {
        showValue (boundParam->defaultValue);
        sendChangeMessage();
        return;
    }
    juce::ToggleButton::mouseDown (e);
}

void QNRadioButton::clicked()
{
    // JUCE calls clicked before the button listeners, so they already read the new choice.
    if (manager != nullptr)
        manager->selectedIndex = radioIndex;
}

void QNRadioButton::update()
{
    if (paramList == nullptr)
        return;
    showValue (paramList->getParameter (paramIndex));
    sendChangeMessage();
}
