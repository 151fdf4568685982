/*
 * Carries value changes between a parameter row, its host parameter and its bound controls.
 * Changes made inside the plug-in leave through reportValueToHost, with busy raised so that
 * acceptsHostChange refuses the echo. Host changes enter through applyHostChange, which marks the
 * thread so that a report made from within changeFunction is dropped.
 */
#include "QNParam.h"

#include "MultiParamControl.h"
#include "ParamControls.h"
#include "QNParameterList.h"

QNParam::QNParam (int kindCode)
    : kind (kindCode)
{
}

QNParam::~QNParam() = default;

void QNParam::assignParam (const juce::String& newName, QNParamRow newRow, float newMin, float newMax,
                           float newDefault, const juce::String& newTooltip, QNParam** table,
                           bool newResetAllowed)
{
    name = newName;
    row = newRow;
    min = newMin;
    max = newMax;
    defaultValue = newDefault;
    tooltip = newTooltip;

    // The index is not checked against the table's size, so the caller must pass a table that
    // reaches this row.
    if (table != nullptr && ! newRow.isNone())
        table[newRow.index()] = this;

    resetAllowed = newResetAllowed;
    busy = false;
    controls = std::make_unique<ParamControls>();
}

void QNParam::reportValueToHost (float newValue)
{
    if (hostParameter == nullptr || isInHostCallback())
        return;

    // Toggles bypass the range conversion: both -1 and 0 report as 0, and +1 as 1.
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

    // The exchange lets one caller through, so repeated begins send the host a single begin to
    // match the single end.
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

namespace
{
    /** The row whose host change this thread applies, if any. */
    thread_local const QNParam* hostChangeOnThisThread = nullptr;
} // namespace

bool QNParam::isInHostCallback() const noexcept
{
    return hostChangeOnThisThread == this;
}

void QNParam::applyHostChange (float newValue)
{
    // The outer mark is restored afterwards, so a change of another row nested inside
    // changeFunction does not lose this row's mark.
    const auto* outer = hostChangeOnThisThread;
    hostChangeOnThisThread = this;

    if (changeFunction)
        changeFunction (row, newValue);

    hostChangeOnThisThread = outer;
    markBoundControlsDirty (nullptr);
}

void QNParam::markBoundControlsDirty (const QNAutomationControl* source)
{
    if (controls != nullptr)
        controls->triggerUpdate (source, {});

    if (owner != nullptr && owner->multiParamControl != nullptr)
        owner->multiParamControl->triggerUpdate (source, row);
}
