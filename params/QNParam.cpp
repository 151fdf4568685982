#include "QNParam.h"

#include "MultiParamControl.h"
#include "ParamControls.h"
#include "QNParameterList.h"

QNParam::QNParam (int kindCode)
    : kind (kindCode)
{
}

QNParam::~QNParam() = default;

void QNParam::assignParam (const juce::String& newName, int newIndex, float newMin, float newMax,
                           float newDefault, const juce::String& newTooltip, QNParam** table,
                           bool newResetAllowed)
{
    name = newName;
    index = newIndex;
    min = newMin;
    max = newMax;
    defaultValue = newDefault;
    tooltip = newTooltip;

    if (table != nullptr && newIndex >= 0)
        table[newIndex] = this;

    resetAllowed = newResetAllowed;
    busy = false;
    inHostCallback = false;
    controls = std::make_unique<ParamControls>();
}

void QNParam::reportValueToHost (float newValue)
{
    if (hostParameter == nullptr || inHostCallback.load())
        return;

    const auto normalised = kind == kindBool ? (newValue > 0.5f ? 1.0f : 0.0f)
                                             : hostParameter->convertTo0to1 (newValue);

    if (normalised == hostParameter->getValue())
        return;

    busy = true;
    hostParameter->setValueNotifyingHost (normalised);
    busy = false;
}

void QNParam::beginGesture()
{
    if (hostParameter == nullptr)
        return;

    if (! gesture.exchange (true))
        hostParameter->beginChangeGesture();
}

void QNParam::endGesture()
{
    if (hostParameter == nullptr)
        return;

    if (gesture.exchange (false))
        hostParameter->endChangeGesture();
}

void QNParam::applyHostChange (float newValue)
{
    inHostCallback = true;

    if (changeFunction)
        changeFunction (index, newValue);

    inHostCallback = false;
    markBoundControlsDirty (nullptr);
}

void QNParam::markBoundControlsDirty (const QNAutomationControl* source)
{
    if (controls != nullptr)
        controls->triggerUpdate (source, -1);

    if (owner != nullptr && owner->multiParamControl != nullptr)
        owner->multiParamControl->triggerUpdate (source, index);
}
