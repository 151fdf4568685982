/*
 * Keeps a picture combo box and a choice parameter in step: update() pulls the parameter into the
 * selection, and a reset click selects the default and notifies the listeners.
 */
#include "FXComboBox.h"

#include "QNControlGestures.h"
#include "QNParam.h"
#include "QNParameterList.h"

FXComboBox::FXComboBox (juce::ComboBox::Listener* listener, const char* data, int size, QNParameterList* list, QNParamRow index)
    : QNSimpleComboBox (listener, data, size),
      QNAutomationControl (list, index, QNControlGestures::changeListenerOf (listener))
{
    if (boundParam != nullptr)
        setTooltip (boundParam->tooltip);
}

FXComboBox::~FXComboBox() = default;

bool FXComboBox::resetOnCtrl (const juce::MouseEvent& e)
{
    if (! QNControlGestures::canReset (*this, e.mods))
        return false;
    // Ids start one above the value because JUCE reserves id 0 for no selection; a default of 2
    // selects id 3.
    setSelectedId (QNControlGestures::truncate (boundParam->defaultValue) + 1, juce::sendNotificationAsync);
    return true;
}

void FXComboBox::mouseDown (const juce::MouseEvent& e)
{
    if (! resetOnCtrl (e))
        QNSimpleComboBox::mouseDown (e);
}

void FXComboBox::update()
{
    if (paramList == nullptr)
        return;
    const int v = QNControlGestures::truncate (paramList->getParameter (paramIndex));
    // Silent, so that a value read from the parameter is not reported back as a user's choice. A
    // negative value leaves the selection as it was.
    if (v >= 0)
        setSelectedId (v + 1, juce::dontSendNotification);
    sendChangeMessage();
}
